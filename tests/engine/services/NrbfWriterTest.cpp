/*
 * Compares what NrbfWriter produces, byte for byte, with streams spelled out through the Bytes
 * builder. Each layout test builds a small record tree, writes it, and sets out the expected
 * records in the order they must appear, ids included. Those ids follow the order in which the
 * writer meets things, so moving a member or adding a string shifts the numbers after it. The
 * remaining tests cover trees the writer must refuse and the capacity a list reports for its size.
 */
#include "engine/services/NrbfWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/services/NrbfList.h"
#include "tests/engine/services/NrbfBytes.h"

using engine::NrbfList;
using engine::NrbfRecord;
using engine::NrbfRecordPtr;
using engine::NrbfType;
using engine::NrbfWriter;
using testing_nrbf::Bytes;

namespace {

NrbfRecordPtr Rec(const std::string& cls, const std::string& lib = "Lib") {
  auto r = std::make_shared<NrbfRecord>();
  r->className = cls;
  r->libraryName = lib;
  return r;
}

std::vector<uint8_t> WriteOk(const NrbfRecord& root) {
  auto r = NrbfWriter::Write(root);
  EXPECT_TRUE(r) << r.error;
  // On failure this returns an empty vector, so the caller's comparison fails too and there is no
  // missing value to dereference.
  return r ? *r.value : std::vector<uint8_t>{};
}

}  // namespace

TEST(NrbfWriter, HeaderAndOneClassRecordFollowTheLayout) {
  NrbfRecordPtr root = Rec("Small");
  root->Add("n", NrbfType::Int32, 5)
      .Add("s", NrbfType::String, std::string("hi"))
      .Add("o", NrbfType::Object, 7)
      .Add("f", NrbfType::Object, 1.5f)
      .Add("b", NrbfType::Boolean, true)
      .Add("z", NrbfType::String, std::monostate{});

  Bytes want;
  want.u8(0x00).i32(1).i32(-1).i32(1).i32(0);  // header: root 1, header id -1, version 1.0
  want.library(2, "Lib");
  want.u8(0x05).i32(1).str("Small").i32(6);
  for (const char* name : {"n", "s", "o", "f", "b", "z"}) want.str(name);
  // Type bytes for the members come first, as a block. The extra information follows in the same
  // order, but only for members that need it: here "n" and "b", the two primitives.
  want.u8(0).u8(1).u8(2).u8(2).u8(0).u8(1);  // Primitive String Object Object Primitive String
  want.u8(0x08).u8(0x01);                    // Int32, Boolean
  want.i32(2);                               // library id
  want.i32(5);
  want.u8(0x06).i32(3).str("hi");
  want.u8(0x08).u8(0x08).i32(7);     // boxed Int32
  want.u8(0x08).u8(0x0B).f32(1.5f);  // boxed Single
  // A member declared Boolean is written as the bare byte, while the Object members above need a
  // boxed record that names the type.
  want.u8(0x01);
  want.u8(0x0A);
  want.end();

  std::vector<uint8_t> got = WriteOk(*root);
  EXPECT_EQ(got, want.data);
  // The published header bytes, spelled out once.
  std::vector<uint8_t> header{0x00, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                              0x01, 0,    0, 0, 0, 0,    0,    0};
  ASSERT_GE(got.size(), header.size());
  EXPECT_TRUE(std::equal(header.begin(), header.end(), got.begin()));
}

TEST(NrbfWriter, GenericListIsLaidOutLikeDotNets) {
  NrbfRecordPtr a = Rec("Item");
  a->Add("k", NrbfType::String, std::string("a"));
  NrbfRecordPtr b = Rec("Item");
  b->Add("k", NrbfType::String, std::string("b"));
  std::string listName = NrbfList::ClassName("Item", "Lib");
  EXPECT_EQ(listName, "System.Collections.Generic.List`1[[Item, Lib]]");
  NrbfRecordPtr root = Rec("Bag");
  root->Add("Items", NrbfType::SystemClass, NrbfList::Make("Item", "Lib", {a, b}, 2), listName);

  Bytes want;
  want.header().library(2, "Lib");
  want.u8(0x05).i32(1).str("Bag").i32(1).str("Items").u8(3).str(listName).i32(2);
  // The list is written as a reference and its record follows the root's. The array and the items
  // are put off in the same way, so records come out level by level.
  want.u8(0x09).i32(3);
  // The list: a system class with _items (Class Item[] of library 2), _size, _version.
  want.u8(0x04).i32(3).str(listName).i32(3).str("_items").str("_size").str("_version");
  want.u8(4).u8(0).u8(0).str("Item[]").i32(2).u8(0x08).u8(0x08);
  want.u8(0x09).i32(4).i32(2).i32(2);
  // _items: capacity 4, two references, then one null run for the unused slots.
  want.u8(0x07).i32(4).u8(0).i32(1).i32(4).u8(4).str("Item").i32(2);
  want.u8(0x09).i32(5).u8(0x09).i32(6).u8(0x0D).u8(2);
  // The first Item carries its layout; the second reuses it.
  want.u8(0x05).i32(5).str("Item").i32(1).str("k").u8(1).i32(2);
  // Both items got their ids, 5 and 6, when the array referred to them, so the strings, numbered
  // as they are reached, take 7 and 8.
  want.u8(0x06).i32(7).str("a");
  want.u8(0x01).i32(6).i32(5);
  want.u8(0x06).i32(8).str("b");
  want.end();

  EXPECT_EQ(WriteOk(*root), want.data);
}

TEST(NrbfWriter, ArraysWriteNullRunsAndBoolBytes) {
  // Ids: root 1, library 2, the bool array 3, the record array 4, its one record (if any) 5.
  std::vector<uint8_t> ref5 = Bytes().u8(0x09).i32(5).data;
  auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // A run of 255 is the longest whose count fits the single byte of record type 0x0D.
  std::vector<int> recordThen255(256, 0);
  recordThen255[0] = 1;
  struct Case {
    const char* name;
    std::vector<int> items;  // 1 a record, 0 a null
    std::vector<uint8_t> itemBytes;
  };
  // These sit on the edges between encodings: one null is 0x0A, 2 to 255 use 0x0D with a byte
  // count, and 256 needs 0x0E with a 32-bit count. In the last case a record splits the nulls, so
  // they must not be joined into one run.
  const Case cases[] = {
      {"one null", {0}, {0x0A}},
      {"two nulls", {0, 0}, {0x0D, 2}},
      {"record then 255 nulls", recordThen255, cat({ref5, {0x0D, 0xFF}})},
      {"256 nulls", std::vector<int>(256, 0), Bytes().u8(0x0E).i32(256).data},
      {"null record null", {0, 1, 0}, cat({{0x0A}, ref5, {0x0A}})},
  };
  for (const Case& c : cases) {
    std::vector<NrbfRecordPtr> items;
    for (int i : c.items) items.push_back(i ? Rec("D") : nullptr);
    NrbfRecordPtr root = Rec("P");
    root->Add("flags", NrbfType::BooleanArray, std::vector<bool>{true, false, true})
        .Add("arr", NrbfType::ClassArray, items, "D", "Lib");

    Bytes want;
    want.header().library(2, "Lib");
    want.u8(0x05).i32(1).str("P").i32(2).str("flags").str("arr").u8(7).u8(4);
    // The first byte is the element type of "flags", then come the class name and library of
    // "arr". The second 2 is the library of class P itself.
    want.u8(0x01).str("D[]").i32(2).i32(2);
    want.u8(0x09).i32(3).u8(0x09).i32(4);
    want.u8(0x0F).i32(3).i32(3).u8(0x01).u8(1).u8(0).u8(1);
    want.u8(0x07).i32(4).u8(0).i32(1).i32(static_cast<int32_t>(c.items.size())).u8(4).str("D");
    want.i32(2).raw(c.itemBytes);
    // The record comes after the array that refers to it. No case holds more than one, so a single
    // record with id 5 is enough.
    if (std::count(c.items.begin(), c.items.end(), 1)) want.u8(0x05).i32(5).str("D").i32(0).i32(2);
    want.end();
    EXPECT_EQ(WriteOk(*root), want.data) << c.name;
  }
}

TEST(NrbfWriter, SharedRecordIsWrittenOnceAndReferenced) {
  NrbfRecordPtr shared = Rec("D");
  NrbfRecordPtr root = Rec("P");
  root->Add("x", NrbfType::Class, shared, "D", "Lib").Add("y", NrbfType::Object, shared);
  Bytes want;
  want.header().library(2, "Lib");
  want.u8(0x05).i32(1).str("P").i32(2).str("x").str("y").u8(4).u8(2).str("D").i32(2).i32(2);
  // Both members refer to id 3 although one is declared Class and the other Object; the declared
  // type must not lead to a second copy.
  want.u8(0x09).i32(3).u8(0x09).i32(3);
  want.u8(0x05).i32(3).str("D").i32(0).i32(2);
  want.end();
  EXPECT_EQ(WriteOk(*root), want.data);
}

TEST(NrbfWriter, RefusesValuesThatDoNotFitTheirDeclaration) {
  struct Case {
    const char* name;
    NrbfRecordPtr root;
  };
  auto one = [](NrbfType t, engine::NrbfValue v, std::string cls = {}, std::string lib = {}) {
    NrbfRecordPtr r = Rec("R");
    r->Add("m", t, std::move(v), std::move(cls), std::move(lib));
    return r;
  };
  // Both records claim class D of the same library but have different members. Later records of a
  // class reuse the first one's layout, so the second could not be read back properly and must be
  // refused.
  NrbfRecordPtr twoLayouts = Rec("R");
  NrbfRecordPtr first = Rec("D");
  first->Add("a", NrbfType::Int32, 1);
  NrbfRecordPtr second = Rec("D");
  second->Add("b", NrbfType::Int32, 1);
  twoLayouts->Add("x", NrbfType::Object, first).Add("y", NrbfType::Object, second);
  const Case cases[] = {
      {"string in an Int32", one(NrbfType::Int32, std::string("1"))},
      {"int in a String", one(NrbfType::String, 3)},
      {"Class without library", one(NrbfType::Class, Rec("D"), "D", "")},
      {"ClassArray without class",
       one(NrbfType::ClassArray, std::vector<NrbfRecordPtr>{}, "", "L")},
      {"record array in an Object", one(NrbfType::Object, std::vector<NrbfRecordPtr>{})},
      {"user class in a SystemClass", one(NrbfType::SystemClass, Rec("D"), "D")},
      {"one class, two layouts", twoLayouts},
  };
  for (const Case& c : cases) {
    auto r = NrbfWriter::Write(*c.root);
    EXPECT_FALSE(r) << c.name;
    // A refusal must also say why; the wording is left open here.
    EXPECT_FALSE(r.error.empty()) << c.name;
  }
}

TEST(NrbfList, CapacityGrowsAsDotNetsDoes) {
  // Capacity starts at 4 and doubles until the size fits: 5 gives 8, 9 gives 16, and 1000 gives
  // 1024. An empty list stays at 0.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 4},  {4, 4},
                                               {5, 8}, {9, 16}, {1000, 1024}};
  for (auto [size, capacity] : cases) EXPECT_EQ(NrbfList::GrownCapacity(size), capacity) << size;
}
