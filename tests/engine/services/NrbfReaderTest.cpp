/*
 * Feeds byte streams to NrbfReader and checks the record tree or the error text that comes back.
 * Streams come from two places: NrbfWriter, for a round trip over the value kinds, and the Bytes
 * builder, for layouts the writer does not produce and for damaged input. Most hand-built streams
 * go through OneMember, which fixes the root and its library so that a case spells out only the
 * bytes it is about. Object ids, member counts and lengths are written by hand, so a change to one
 * part of a stream has to be matched in the others.
 */
#include "engine/services/NrbfReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/services/NrbfList.h"
#include "engine/services/NrbfWriter.h"
#include "tests/engine/services/NrbfBytes.h"

using engine::NrbfList;
using engine::NrbfReader;
using engine::NrbfRecord;
using engine::NrbfRecordPtr;
using engine::NrbfType;
using engine::NrbfValue;
using engine::NrbfWriter;
using testing_nrbf::Bytes;

namespace {

NrbfRecordPtr Rec(const std::string& cls, const std::string& lib = "Lib") {
  auto r = std::make_shared<NrbfRecord>();
  r->className = cls;
  r->libraryName = lib;
  return r;
}

// Looks up a member and returns its value by reference. A missing member fails the test without
// stopping it, and the static NONE gives the caller a reference that stays valid after the return.
const NrbfValue& V(const NrbfRecord& r, const char* member) {
  const engine::NrbfMember* m = r.Find(member);
  EXPECT_NE(m, nullptr) << member;
  static const NrbfValue NONE;
  return m ? m->value : NONE;
}

/// A root record "R" of library 2 ("L") with one member of the given wire type, followed by
/// `value` (the member's value bytes) and `rest` (further records), then MessageEnd.
Bytes OneMember(uint8_t wireType, const std::vector<uint8_t>& typeInfo,
                const std::vector<uint8_t>& value, const std::vector<uint8_t>& rest = {}) {
  Bytes b;
  // The root takes id 1 and the library id 2, so further records in the cases start at 3 unless a
  // clash is what they test.
  b.header().library(2, "L");
  // The order is fixed: record type, object id, class name, member count, member names, one type
  // byte per member, any extra type information, then the library id. The member values follow
  // straight after.
  b.u8(0x05).i32(1).str("R").i32(1).str("m").u8(wireType).raw(typeInfo).i32(2);
  b.raw(value).raw(rest).end();
  return b;
}

std::vector<uint8_t> EmptyClass(int32_t id, const std::string& cls, int32_t lib = 2) {
  // With a member count of 0 there are no names, type bytes or values, so the library id comes
  // right after the count.
  return Bytes().u8(0x05).i32(id).str(cls).i32(0).i32(lib).data;
}

}  // namespace

TEST(NrbfReader, RoundTripKeepsEveryKindOfValue) {
  // The same pointer goes into "or", "c" and the last slot of "arr", to show that identity
  // survives the trip; the other record has the same class but stays separate.
  NrbfRecordPtr shared = Rec("D");
  shared->Add("n", NrbfType::Int32, 9);
  NrbfRecordPtr other = Rec("D");
  other->Add("n", NrbfType::Int32, 10);
  float nan;
  uint32_t nanBits = 0x7FC01234;
  // A NaN carrying its own payload bits. It never compares equal to itself, so the check further
  // down compares bits, which also shows that the payload is kept.
  std::memcpy(&nan, &nanBits, sizeof nan);

  NrbfRecordPtr root = Rec("Root");
  // Null is tried under String, Object, Class and BooleanArray, since each declares its member
  // differently. The accented letter takes two UTF-8 bytes, and the 300-character string is long
  // enough to need a two-byte length prefix.
  root->Add("b", NrbfType::Boolean, true)
      .Add("i", NrbfType::Int32, std::numeric_limits<int32_t>::min())
      .Add("f", NrbfType::Single, nan)
      .Add("s", NrbfType::String, std::string("h\xC3\xA9llo"))
      .Add("sn", NrbfType::String, std::monostate{})
      .Add("oi", NrbfType::Object, -7)
      .Add("of", NrbfType::Object, 0.25f)
      .Add("os", NrbfType::Object, std::string(300, 'x'))
      .Add("ob", NrbfType::Object, false)
      .Add("or", NrbfType::Object, shared)
      .Add("on", NrbfType::Object, std::monostate{})
      .Add("c", NrbfType::Class, shared, "D", "Lib")
      .Add("cn", NrbfType::Class, std::monostate{}, "D", "Lib")
      .Add("flags", NrbfType::BooleanArray, std::vector<bool>{true, false, false, true})
      .Add("fn", NrbfType::BooleanArray, std::monostate{})
      .Add("arr", NrbfType::ClassArray, std::vector<NrbfRecordPtr>{other, nullptr, shared}, "D",
           "Lib")
      .Add("list", NrbfType::SystemClass, NrbfList::Make("D", "Lib", {other}, 1),
           NrbfList::ClassName("D", "Lib"));

  auto bytes = NrbfWriter::Write(*root);
  ASSERT_TRUE(bytes) << bytes.error;
  auto read = NrbfReader::Read(*bytes.value);
  ASSERT_TRUE(read) << read.error;
  // This refers into the result held by read, so read must stay alive as long as r is used.
  const NrbfRecord& r = **read.value;

  // Writing the tree again must give the same bytes, which also covers what the value checks below
  // do not look at, such as declared member types and class names.
  auto again = NrbfWriter::Write(r);
  ASSERT_TRUE(again) << again.error;
  EXPECT_EQ(*again.value, *bytes.value);

  EXPECT_EQ(r.className, "Root");
  EXPECT_EQ(r.libraryName, "Lib");
  EXPECT_EQ(std::get<bool>(V(r, "b")), true);
  EXPECT_EQ(std::get<int32_t>(V(r, "i")), std::numeric_limits<int32_t>::min());
  float f = std::get<float>(V(r, "f"));
  uint32_t fBits;
  std::memcpy(&fBits, &f, sizeof f);
  EXPECT_EQ(fBits, nanBits);
  EXPECT_EQ(std::get<std::string>(V(r, "s")), "h\xC3\xA9llo");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(V(r, "sn")));
  EXPECT_EQ(std::get<int32_t>(V(r, "oi")), -7);
  EXPECT_EQ(std::get<float>(V(r, "of")), 0.25f);
  EXPECT_EQ(std::get<std::string>(V(r, "os")), std::string(300, 'x'));
  EXPECT_EQ(std::get<bool>(V(r, "ob")), false);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(V(r, "on")));
  // One object reached twice stays one object.
  EXPECT_EQ(std::get<NrbfRecordPtr>(V(r, "or")), std::get<NrbfRecordPtr>(V(r, "c")));
  EXPECT_EQ(std::get<int32_t>(V(*std::get<NrbfRecordPtr>(V(r, "c")), "n")), 9);
  EXPECT_EQ(std::get<std::vector<bool>>(V(r, "flags")),
            (std::vector<bool>{true, false, false, true}));
  const auto& arr = std::get<std::vector<NrbfRecordPtr>>(V(r, "arr"));
  ASSERT_EQ(arr.size(), 3u);
  EXPECT_EQ(arr[1], nullptr);
  // Comparing pointers, not contents: the array slot must hold the very record that member "c"
  // holds.
  EXPECT_EQ(arr[2], std::get<NrbfRecordPtr>(V(r, "c")));
  auto items = NrbfList::Items(*std::get<NrbfRecordPtr>(V(r, "list")), "D");
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 1u);
  EXPECT_EQ(std::get<int32_t>(V(*(*items)[0], "n")), 10);
}

TEST(NrbfReader, AcceptsOtherLayoutsDotNetWrites) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::function<void(const NrbfRecord&)> check;
  };
  const std::vector<uint8_t> none;
  // In the first case the member refers to id 3 before that record has been read, so references
  // can only be resolved once later records are in. In the second, a System.Int32 record with the
  // single member m_value must come out as the plain integer 42, not as a record. In the third, a
  // library record stands where the member's value is expected and must be taken in before the
  // value itself. The last is a reference back to a string already read.
  const Case cases[] = {
      {"a reference to a string that comes later",
       OneMember(1, none, Bytes().u8(0x09).i32(3).data, Bytes().u8(0x06).i32(3).str("x").data),
       [](const NrbfRecord& r) { EXPECT_EQ(std::get<std::string>(V(r, "m")), "x"); }},
      {"a boxed Int32 as a System.Int32 record",
       OneMember(2, none, Bytes().u8(0x09).i32(3).data,
                 Bytes()
                     .u8(0x04)
                     .i32(3)
                     .str("System.Int32")
                     .i32(1)
                     .str("m_value")
                     .u8(0)
                     .u8(8)
                     .i32(42)
                     .data),
       [](const NrbfRecord& r) { EXPECT_EQ(std::get<int32_t>(V(r, "m")), 42); }},
      {"a record in place with its library just before it",
       OneMember(2, none, Bytes().library(4, "Other").raw(EmptyClass(3, "E", 4)).data),
       [](const NrbfRecord& r) {
         const auto& e = std::get<NrbfRecordPtr>(V(r, "m"));
         EXPECT_EQ(e->className, "E");
         EXPECT_EQ(e->libraryName, "Other");
       }},
      {"a string member referencing a string shared with another member",
       [] {
         Bytes b;
         b.header().library(2, "L");
         b.u8(0x05).i32(1).str("R").i32(2).str("a").str("b").u8(1).u8(1).i32(2);
         b.u8(0x06).i32(3).str("same").u8(0x09).i32(3).end();
         return b;
       }(),
       [](const NrbfRecord& r) { EXPECT_EQ(std::get<std::string>(V(r, "b")), "same"); }},
  };
  for (const Case& c : cases) {
    auto read = NrbfReader::Read(c.bytes.data);
    ASSERT_TRUE(read) << c.name << ": " << read.error;
    c.check(**read.value);
  }
}

TEST(NrbfReader, RefusesDamagedOrUnexpectedStreams) {
  const std::vector<uint8_t> none;
  const std::vector<uint8_t> int32Info{0x08};
  const std::vector<uint8_t> nullValue{0x0A};
  // A chain of records, each the next one's parent through an Object member.
  auto chain = [](int depth, bool inPlace) {
    // The root declares the layout and the further records reuse it through record type 1, which
    // carries just a new id and the id of the record whose layout applies.
    Bytes b;
    b.header().library(2, "L");
    b.u8(0x05).i32(1).str("N").i32(1).str("next").u8(2).i32(2);
    if (inPlace) {
      // Each record's value is the next record itself, so the nesting is in the bytes; the
      // innermost value is null. With depth 2 this gives the root, 3, 4, then null.
      for (int i = 0; i < depth; ++i) b.u8(0x01).i32(3 + i).i32(1);
      b.u8(0x0A);
    } else {
      b.u8(0x09).i32(3);
      // Here the records lie side by side and each names the next by id. With depth 2 the root
      // points to 3, 3 to 4 and 4 to 5, and the record after the loop, 5, ends the chain with
      // null.
      for (int i = 0; i < depth; ++i) b.u8(0x01).i32(3 + i).i32(1).u8(0x09).i32(4 + i);
      b.u8(0x01).i32(3 + depth).i32(1).u8(0x0A);
    }
    return b.end();
  };
  // The baseline has to be accepted first; otherwise the streams cut from it or added to below
  // could be refused for some unrelated reason.
  Bytes valid = OneMember(0, int32Info, Bytes().i32(5).data);
  ASSERT_TRUE(NrbfReader::Read(valid.data));

  struct Case {
    const char* name;
    const char* why;  ///< part of the error text
    std::vector<uint8_t> bytes;
  };
  // One byte too many and one too few around the same valid stream, to pin down both sides of its
  // end.
  std::vector<uint8_t> trailing = valid.data;
  trailing.push_back(0);
  std::vector<uint8_t> noEnd = valid.data;
  noEnd.pop_back();
  // Some lengths need working out. FF FF FF FF 0F decodes to 4294967295, past the signed 32-bit
  // range. FF FF 01 decodes to 32767, which is in range but has just one character behind it. The
  // huge bool array needs a byte per element, so the stream's own size exposes it. The huge record
  // array does not: a single null run of a few bytes fills 2147483647 slots, so it takes a limit
  // on slots to stop it. The shorter null run claims 3 slots in an array of 2.
  const Case cases[] = {
      {"no bytes", "truncated", {}},
      {"header only", "missing MessageEnd", Bytes().header().data},
      {"missing MessageEnd", "missing MessageEnd", noEnd},
      {"bytes after MessageEnd", "after MessageEnd", trailing},
      {"version 2.0", "version", Bytes().u8(0).i32(1).i32(-1).i32(2).i32(0).end().data},
      {"root id 0", "root id",
       Bytes().header(0).library(2, "L").raw(EmptyClass(1, "R")).end().data},
      {"no root record", "missing id 7",
       Bytes().header(7).library(2, "L").raw(EmptyClass(1, "R")).end().data},
      {"root is a string", "not a class record",
       Bytes().header(1).u8(0x06).i32(1).str("s").end().data},
      {"a record kind the model has no use for", "record type 2",
       Bytes().header().u8(0x02).i32(1).str("R").i32(0).end().data},
      {"reference to a missing id", "missing id 77",
       OneMember(2, none, Bytes().u8(0x09).i32(77).data).data},
      {"a string member holding a record", "not a string",
       OneMember(1, none, Bytes().u8(0x09).i32(3).data, EmptyClass(3, "D")).data},
      {"a bool array member holding a string", "not a bool array",
       OneMember(7, {0x01}, Bytes().u8(0x06).i32(3).str("s").data).data},
      {"an Object member holding a record array", "array of records",
       OneMember(2, none, Bytes().u8(0x09).i32(3).data,
                 Bytes().u8(0x07).i32(3).u8(0).i32(1).i32(0).u8(4).str("D").i32(2).data)
           .data},
      {"reference cycle", "cycle",
       OneMember(
           2, none, Bytes().u8(0x09).i32(3).data,
           Bytes().u8(0x05).i32(3).str("D").i32(1).str("back").u8(2).i32(2).u8(0x09).i32(1).data)
           .data},
      {"an id used twice", "used twice",
       OneMember(2, none, Bytes().u8(0x06).i32(1).str("s").data).data},
      {"an id shared with a library", "used twice",
       OneMember(2, none, Bytes().u8(0x06).i32(2).str("s").data).data},
      {"string length beyond 2^31-1", "string length",
       OneMember(1, none, Bytes().u8(0x06).i32(3).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x0F).data)
           .data},
      {"string longer than the stream", "truncated",
       OneMember(1, none, Bytes().u8(0x06).i32(3).u8(0xFF).u8(0xFF).u8(0x01).u8('a').data).data},
      {"huge bool array", "truncated",
       OneMember(7, {0x01}, Bytes().u8(0x09).i32(3).data,
                 Bytes().u8(0x0F).i32(3).i32(0x7FFFFFFF).u8(1).u8(1).data)
           .data},
      {"huge record array made of one null run", "array slots",
       OneMember(4, Bytes().str("D[]").i32(2).data, Bytes().u8(0x09).i32(3).data,
                 Bytes()
                     .u8(0x07)
                     .i32(3)
                     .u8(0)
                     .i32(1)
                     .i32(0x7FFFFFFF)
                     .u8(4)
                     .str("D")
                     .i32(2)
                     .u8(0x0E)
                     .i32(0x7FFFFFFF)
                     .data)
           .data},
      {"null run longer than its array", "null run",
       OneMember(
           4, Bytes().str("D[]").i32(2).data, Bytes().u8(0x09).i32(3).data,
           Bytes().u8(0x07).i32(3).u8(0).i32(1).i32(2).u8(4).str("D").i32(2).u8(0x0D).u8(3).data)
           .data},
      {"negative array length", "negative",
       OneMember(7, {0x01}, Bytes().u8(0x09).i32(3).data,
                 Bytes().u8(0x0F).i32(3).i32(-1).u8(1).data)
           .data},
      {"two-dimensional array", "single-dimension",
       OneMember(4, Bytes().str("D[]").i32(2).data, Bytes().u8(0x09).i32(3).data,
                 Bytes().u8(0x07).i32(3).u8(2).i32(2).i32(1).i32(1).u8(4).str("D").i32(2).data)
           .data},
      {"huge member count", "member count",
       Bytes().header().library(2, "L").u8(0x05).i32(1).str("R").i32(0x7FFFFFFF).end().data},
      {"records nested in place too deep", "too deep", chain(100, true).data},
      {"records chained by reference too deep", "too deep", chain(100, false).data},
      {"a boolean byte of 2", "boolean byte", OneMember(0, {0x01}, {0x02}).data},
      {"a boxed value in a typed member", "boxed value",
       OneMember(1, none, Bytes().u8(0x08).u8(0x08).i32(1).data).data},
      {"a boxed Double", "boxed primitive",
       OneMember(2, none, Bytes().u8(0x08).u8(0x06).i32(0).i32(0).data).data},
      {"a primitive member of type Int64", "primitive member",
       OneMember(0, {0x09}, Bytes().i32(0).i32(0).data).data},
      {"class layout of an unknown id", "class layout",
       OneMember(2, none, Bytes().u8(0x01).i32(3).i32(55).data).data},
      {"undeclared library", "not declared",
       Bytes().header().raw(EmptyClass(1, "R", 9)).end().data},
      {"a null run as a member value", "record type 13", OneMember(2, none, {0x0D, 0x02}).data},
  };
  for (const Case& c : cases) {
    auto read = NrbfReader::Read(c.bytes);
    EXPECT_FALSE(read) << c.name;
    // The reason is checked as well as the refusal, so a case that trips over an earlier check
    // than the one it is meant for fails here. Rewording the reader's errors means updating these
    // fragments.
    EXPECT_NE(read.error.find(c.why), std::string::npos) << c.name << ": " << read.error;
  }
  // The chains above are refused for their depth alone.
  EXPECT_TRUE(NrbfReader::Read(chain(10, true).data))
      << NrbfReader::Read(chain(10, true).data).error;
  // Ten links are accepted in either form while 100 are refused, so the limit lies somewhere
  // between; the test does not fix its exact value.
  EXPECT_TRUE(NrbfReader::Read(chain(10, false).data));
}

TEST(NrbfReader, LimitsCanBeTightened) {
  NrbfRecordPtr root = Rec("R");
  // A default-made vector of 100 record pointers is 100 nulls, which is enough since null slots
  // count too.
  root->Add("a", NrbfType::ClassArray, std::vector<NrbfRecordPtr>(100), "D", "Lib");
  auto bytes = NrbfWriter::Write(*root);
  ASSERT_TRUE(bytes);
  NrbfReader::Limits limits;
  EXPECT_TRUE(NrbfReader::Read(*bytes.value, limits));
  // One fewer than the 100 slots in the array, so the limit applies to the declared slots even
  // though none holds a record.
  limits.maxArraySlots = 99;
  EXPECT_FALSE(NrbfReader::Read(*bytes.value, limits));
  // Back to the defaults first, so that the refusal below can come only from the object limit.
  limits = {};
  limits.maxObjects = 2;  // the library, the root and the array make three
  EXPECT_FALSE(NrbfReader::Read(*bytes.value, limits));
}
