/*
 * Tests the engine's JSON reader by holding it to nlohmann's. A text is read once through
 * JsonTree::Parse and once through nlohmann's DOM converted to a tree, and then the two trees or
 * the two error messages are compared. ParseFast runs the compact reader alone and returns false
 * for a text it does not take, for which Parse must still give nlohmann's answer. Further tests
 * cover member lookup, very deep nesting and the game's own files.
 */
#include "engine/core/JsonTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

using engine::JsonTree;

namespace {

/// What nlohmann reads from `text`, as a tree, or its error message.
struct Reading {
  bool ok = false;
  // Set only when ok is false; the tree is meaningful only when ok is true.
  std::string error;
  JsonTree tree;
};

// The reference side. Converting the DOM to a JsonTree lets Equal compare two values of the same
// type, and a parse error is kept as text instead of ending the test.
Reading ThroughNlohmann(const std::string& text) {
  Reading r;
  try {
    r.tree = JsonTree::FromNlohmann(nlohmann::json::parse(text));
    r.ok = true;
  } catch (const nlohmann::json::exception& e) {
    r.error = e.what();
  }
  return r;
}

// The side under test. It catches only nlohmann's exception type, because Parse must refuse a text
// the same way; any other exception escapes and fails the test.
Reading Parsed(const std::string& text) {
  Reading r;
  try {
    r.tree = JsonTree::Parse(text);
    r.ok = true;
  } catch (const nlohmann::json::exception& e) {
    r.error = e.what();
  }
  return r;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which the compact reader does not accept.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// The tree holds what nlohmann's DOM holds, kind for kind and bit for bit, and a text
// nlohmann refuses is refused with nlohmann's own message. `fast` says whether the compact
// reader reads it itself; the others must come through nlohmann unchanged.
TEST(JsonTree, ReadsWhatNlohmannReadsAndRefusesWhatItRefuses) {
  struct Case {
    const char* what;
    // A std::string and not a C string, because the last row holds a NUL byte and needs its length
    // of 7 given.
    std::string text;
    // False does not mean the text is bad: the row with equal keys is read by nlohmann, yet the
    // compact reader leaves it alone.
    bool fast;
  } cases[] = {
      {"nested", R"({"a": [1, -2, 3.5, true, false, null, {"b": {}}, []], "c": "d"})", true},
      {"whitespace everywhere", " \t\r\n{ \"a\" :\n[ 1 ,2 ] }\n ", true},
      {"scalar root", "42", true},
      {"string root", "\"x\"", true},
      {"escapes", R"(["\" \\ \/ \b \f \n \r \t", "\u2014", "\u00e9x", "\ud83d\ude00", "\u0000"])",
       true},
      {"raw UTF-8", "[\"\xc3\xa9\xe2\x80\x94\xf0\x9f\x98\x80\"]", true},
      {"integer edges", "[0, -0, 9223372036854775807, -9223372036854775808, 18446744073709551615]",
       true},
      {"floats", "[0.1, -0.0, 1e308, 2.5E-3, 1e+2, 123456789012345678901234567890.0]", true},
      {"integer past 64 bits becomes a float", "[18446744073709551616, -9223372036854775809]",
       false},
      {"denormal", "[4.9e-324]", false},
      {"underflow to zero", "[1e-400]", false},
      {"equal keys: the last wins", R"({"a": 1, "b": 2, "a": 3})", false},
      {"byte order mark", "\xef\xbb\xbf{\"a\": 1}", false},
      {"overflow", "[1e999]", false},
      {"empty", "", false},
      {"only space", "  ", false},
      {"trailing comma in array", "[1, 2,]", false},
      {"trailing comma in object", R"({"a": 1,})", false},
      {"missing comma", "[1 2]", false},
      {"missing colon", R"({"a" 1})", false},
      {"leading zero", "[01]", false},
      {"bare minus", "[-]", false},
      {"fraction without digits", "[1.]", false},
      {"exponent without digits", "[1e]", false},
      {"truncated", R"({"a": [1, 2)", false},
      {"truncated string", R"(["abc)", false},
      {"text after the value", "{} x", false},
      {"two values", "1 2", false},
      {"control character in a string", "[\"a\x01\"]", false},
      {"bad escape", R"(["\x"])", false},
      {"short unicode escape", R"(["\u12"])", false},
      {"lone low surrogate", R"(["\udc00"])", false},
      {"high surrogate alone", R"(["\ud800x"])", false},
      {"overlong UTF-8", "[\"\xc0\xaf\"]", false},
      {"UTF-8 surrogate", "[\"\xed\xa0\x80\"]", false},
      {"cut UTF-8", "[\"\xe2\x80\"]", false},
      {"byte past UTF-8", "[\"\xf5\x80\x80\x80\"]", false},
      {"misspelt literal", "[tru]", false},
      {"key not a string", "{1: 2}", false},
      {"NUL between values", std::string("[1,\0 2]", 7), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reading want = ThroughNlohmann(c.text);
    Reading got = Parsed(c.text);
    // Stops the test on a mismatch, since comparing trees or messages makes sense only when both
    // sides agree on success.
    ASSERT_EQ(got.ok, want.ok) << got.error << " / " << want.error;
    if (want.ok)
      EXPECT_TRUE(JsonTree::Equal(got.tree.root(), want.tree.root()));
    else
      EXPECT_EQ(got.error, want.error);
    // Run separately because the result of Parse does not tell which reader produced it.
    JsonTree fast;
    EXPECT_EQ(JsonTree::ParseFast(c.text, fast), c.fast);
  }
}

TEST(JsonTree, KeepsKindsOrderAndKeys) {
  JsonTree t = JsonTree::Parse(R"({"z": 1, "a": -1, "m": [1.0, "s", null], "e": {}})");
  const JsonTree::Node& root = t.root();
  ASSERT_TRUE(root.isObject());
  ASSERT_EQ(root.size(), 4u);
  EXPECT_EQ(root[0].key(), "z");  // the file's order
  // The sign decides the kind: 1 is unsigned, while -1 below is a signed integer.
  EXPECT_TRUE(root[0].isUnsigned());
  EXPECT_EQ(root.find("a")->kind(), JsonTree::Kind::Integer);
  EXPECT_EQ(root.find("a")->asInt64(), -1);
  const JsonTree::Node* m = root.find("m");
  ASSERT_TRUE(m && m->isArray() && m->size() == 3);
  // 1.0 stays a float although its value is whole.
  EXPECT_EQ((*m)[0].kind(), JsonTree::Kind::Float);
  EXPECT_EQ((*m)[1].string(), "s");
  EXPECT_TRUE((*m)[2].isNull());
  EXPECT_TRUE(root.find("e")->isObject());
  EXPECT_EQ(root.find("e")->size(), 0u);
  EXPECT_EQ(root.find("nope"), nullptr);
  EXPECT_EQ((*m)[0].find("a"), nullptr);  // not an object
  // A message quotes a number as nlohmann would.
  EXPECT_EQ(JsonTree::Parse("[3.5e38]").root()[0].DumpNumber(), nlohmann::json(3.5e38).dump());
}

// find starts after the member it found last: lookups in any order, missing keys between
// them, and objects longer than its remembered position can say, all find the right member.
TEST(JsonTree, FindsMembersInAnyOrder) {
  // 300 members go past what 8 bits can count and 65540 past what 16 bits can.
  for (size_t count : {1u, 5u, 300u, 65540u}) {
    std::string text = "{";
    // Each member's value is its own index, so a lookup that lands on the wrong member shows in
    // the number.
    for (size_t i = 0; i < count; ++i)
      text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    JsonTree t = JsonTree::Parse(text + "}");
    const JsonTree::Node& root = t.root();
    std::vector<size_t> order;
    for (size_t i = 0; i < count; ++i) order.push_back(i);  // the file's order
    // Small sizes only. A search that starts after the last member found has to go nearly all the
    // way round to reach the one before it, which for 65540 members would come to over four
    // billion steps.
    if (count < 1000) {
      for (size_t i = count; i-- > 0;) order.push_back(i);                   // backwards
      // 7919 is prime and divides none of these counts, so every index comes up exactly once. With
      // 5 members the order is 0, 4, 3, 2, 1.
      for (size_t i = 0; i < count; ++i) order.push_back(i * 7919 % count);  // scattered
    }
    // Asking for the last member twice makes the second search wrap round to the member it has
    // just found; then come the first and the middle one.
    for (size_t i : {count - 1, count - 1, size_t{0}, count / 2}) order.push_back(i);
    for (size_t n = 0; n < order.size(); ++n) {
      size_t i = order[n];
      const JsonTree::Node* m = root.find("k" + std::to_string(i));
      ASSERT_TRUE(m) << count << " members, k" << i;
      ASSERT_EQ(m->asUint64(), i);
      // One past the last key, so it is always missing. A miss now and then also checks that a
      // failed search does not spoil the lookups after it.
      if (n % 97 == 0) ASSERT_EQ(root.find("k" + std::to_string(count)), nullptr);
    }
  }
}

// Deep nesting neither exhausts the stack nor reads differently.
TEST(JsonTree, DeepNestingIsReadWithoutRecursion) {
  const int depth = 200000;
  std::string text = std::string(depth, '[') + std::string(depth, ']');
  JsonTree t = JsonTree::Parse(text);
  const JsonTree::Node* n = &t.root();
  // Starts at 1 because the root array is itself a level; the innermost array is empty and ends
  // the loop.
  int levels = 1;
  while (n->size() == 1) {
    n = &(*n)[0];
    ++levels;
  }
  EXPECT_EQ(levels, depth);
  // The conversion from nlohmann's DOM has to cope with the same depth, plus one level for the
  // object around it.
  JsonTree viaNlohmann = JsonTree::FromNlohmann(nlohmann::json::parse("{\"a\": " + text + "}"));
  EXPECT_TRUE(viaNlohmann.root().find("a")->isArray());
}

// Every scene and template the game ships is read by the compact reader itself, to the same
// tree as nlohmann's.
TEST(JsonTree, TheGamesSceneAndTemplateFilesReadAsNlohmannReadsThem) {
  namespace fs = std::filesystem;
  int files = 0;
  for (const char* folder : {"scenes", "templates"}) {
    // Goes into subfolders, and throws if the folder does not exist, which fails the test.
    for (const auto& e : fs::recursive_directory_iterator(fs::path(QT_ASSETS_DIR) / folder)) {
      if (e.path().extension() != ".json") continue;
      SCOPED_TRACE(e.path().string());
      std::string text = ReadAll(e.path());
      JsonTree fast;
      ASSERT_TRUE(JsonTree::ParseFast(text, fast));
      // The temporary Reading lives until the comparison is done, so the reference to its root
      // stays valid.
      EXPECT_TRUE(JsonTree::Equal(fast.root(), ThroughNlohmann(text).tree.root()));
      ++files;
    }
  }
  // Keeps the test from passing with few or no files found: at least 11 must have been compared.
  EXPECT_GT(files, 10);
}
