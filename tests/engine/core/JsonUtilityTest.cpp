/*
 * Checks that records with a Reflect method turn into JSON text and come back without loss. ToJson
 * writes the fields as compact text, FromJsonOverwrite lays text over an existing record and skips
 * values it cannot use, and FromJsonStrict refuses such values with an error that names the field.
 * State, Inner and Everything are the records under test, and Sample() fills Everything with
 * values that are easy to lose on the way.
 */
#include "engine/core/JsonUtility.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Gradient.h"

namespace engine {
namespace {

struct State {
  int32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  // The order of the QT_FIELD lines is the order of the keys in the written text, and each member
  // name becomes its key. Reordering or renaming a field here breaks the byte-exact tests.
  void Reflect(FieldVisitor& v) {
    QT_FIELD(s0);
    QT_FIELD(s1);
    QT_FIELD(s2);
    QT_FIELD(s3);
  }
  bool operator==(const State&) const = default;
};

enum class Kind { Coin = 0, Shield = 1, Magnet = 2 };

}  // namespace
}  // namespace engine

// Used outside both namespaces, which is why they close above and open again below, and why Kind
// is spelled engine::Kind. The names are listed in value order, so the text "Shield" reads as 1.
QT_ENUM_NAMES(engine::Kind, "Coin", "Shield", "Magnet")

namespace engine {
namespace {

struct Inner {
  int64_t big = 0;
  std::vector<float> samples;
  void Reflect(FieldVisitor& v) {
    QT_FIELD(big);
    QT_FIELD(samples);
  }
  bool operator==(const Inner&) const = default;
};

struct Everything {
  bool flag = false;
  int count = 0;
  uint8_t small = 0;
  float ratio = 0;
  std::string text;
  Vector2 v2;
  Vector3 v3;
  Quaternion q;
  Color color;
  Kind kind = Kind::Coin;
  Inner inner;
  std::vector<Inner> list;
  std::vector<std::string> words;
  // A new member needs a QT_FIELD line here and a non-default value in Sample(). Without the
  // second, the round trip compares default with default and cannot notice that the field was
  // dropped.
  void Reflect(FieldVisitor& v) {
    QT_FIELD(flag);
    QT_FIELD(count);
    QT_FIELD(small);
    QT_FIELD(ratio);
    QT_FIELD(text);
    QT_FIELD(v2);
    QT_FIELD(v3);
    QT_FIELD(q);
    QT_FIELD(color);
    QT_FIELD(kind);
    QT_FIELD(inner);
    QT_FIELD(list);
    QT_FIELD(words);
  }
  bool operator==(const Everything&) const = default;
};

Everything Sample() {
  Everything e;
  e.flag = true;
  e.count = -42;
  e.small = 200;
  e.ratio = 0.1f;
  e.text = "say \"hi\"\\\n\t\x01 \xC3\xA9";
  e.v2 = {0.5f, -1};
  e.v3 = {1, 2, 1e10f};
  e.q = {0, 0, 0.70710677f, 0.70710677f};
  e.color = {1, 0.5f, 0.25f, 0};
  e.kind = Kind::Magnet;
  // The integer is -(2^53 + 1), which a double cannot hold: it would round to -9007199254740992. A
  // reader or writer that passed 64-bit integers through a double would fail the tests that use
  // this value.
  e.inner = {-9007199254740993LL, {1.5f, -0.0625f}};
  e.list = {{1, {}}, {2, {3}}};
  e.words = {"a", ""};
  return e;
}

TEST(JsonUtilityTest, StateTextIsByteExact) {
  const std::string text = R"({"s0":-407664753,"s1":1737326474,"s2":1728667520,"s3":-1870389615})";
  State s{-407664753, 1737326474, 1728667520, -1870389615};
  EXPECT_EQ(JsonUtility::ToJson(s), text);
  State back;
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(text, back));
  EXPECT_EQ(back, s);
  EXPECT_EQ(JsonUtility::ToJson(back), text);

  State extremes{INT32_MIN, INT32_MAX, 0, -1};
  EXPECT_EQ(JsonUtility::ToJson(extremes), R"({"s0":-2147483648,"s1":2147483647,"s2":0,"s3":-1})");
}

TEST(JsonUtilityTest, WritesEveryFieldKindCompactly) {
  Everything e = Sample();
  // The expected text switches to an ordinary literal for the UTF-8 letter, because a raw string
  // would keep \xC3\xA9 as eight plain characters. Kind is written as its number, 2 for Magnet,
  // although reading also accepts the name.
  EXPECT_EQ(JsonUtility::ToJson(e),
            R"({"flag":true,"count":-42,"small":200,"ratio":0.1,)"
            R"("text":"say \"hi\"\\\n\t\u0001 )"
            "\xC3\xA9"
            R"(",)"
            R"("v2":{"x":0.5,"y":-1},"v3":{"x":1,"y":2,"z":1e+10},)"
            R"("q":{"x":0,"y":0,"z":0.70710677,"w":0.70710677},)"
            R"("color":{"r":1,"g":0.5,"b":0.25,"a":0},"kind":2,)"
            R"("inner":{"big":-9007199254740993,"samples":[1.5,-0.0625]},)"
            R"("list":[{"big":1,"samples":[]},{"big":2,"samples":[3]}],"words":["a",""]})");
}

TEST(JsonUtilityTest, EverythingRoundTrips) {
  Everything e = Sample();
  Everything back;
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(JsonUtility::ToJson(e), back));
  EXPECT_EQ(back, e);
}

TEST(JsonUtilityTest, FloatsUseTheShortestTextThatReadsBack) {
  struct Case {
    float value;
    const char* text;
  };
  // The texts are the fewest digits that still lead back to the same float. The smallest subnormal
  // is about 1.4e-45, yet "1e-45" is enough, since no other float lies nearer to it. 1.0f / 3
  // needs eight digits.
  const Case cases[] = {
      {0.5f, "0.5"},
      {1.0f, "1"},
      {-3.0f, "-3"},
      {0.1f, "0.1"},
      {1.0f / 3, "0.33333334"},
      {16777216.0f, "16777216"},
      {1e-7f, "1e-07"},
      {FLT_MAX, "3.4028235e+38"},
      {FLT_MIN, "1.1754944e-38"},
      {1.4e-45f, "1e-45"},
  };
  for (const Case& c : cases) {
    Inner in{0, {c.value}};
    std::string json = JsonUtility::ToJson(in);
    EXPECT_EQ(json, std::string(R"({"big":0,"samples":[)") + c.text + "]}");
    Inner back;
    ASSERT_TRUE(JsonUtility::FromJsonOverwrite(json, back));
    ASSERT_EQ(back.samples.size(), 1u);
    EXPECT_EQ(back.samples[0], c.value) << c.text;
  }
  // Many values, each must read back bit for bit.
  uint32_t bits = 12345;
  for (int i = 0; i < 2000; ++i) {
    // Steps through bit patterns with unsigned arithmetic, which wraps by definition, so each run
    // tests the same floats. Copying the bits reaches very large, very small and negative values
    // alike. Infinities and NaNs are skipped because they are written as null and have no number
    // to read back.
    bits = bits * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f)) continue;
    Inner in{0, {f}}, back;
    ASSERT_TRUE(JsonUtility::FromJsonOverwrite(JsonUtility::ToJson(in), back));
    ASSERT_EQ(back.samples.at(0), f) << JsonUtility::ToJson(in);
  }
}

TEST(JsonUtilityTest, NonFiniteFloatsAreWrittenAsNull) {
  // JSON has no spelling for infinity or NaN, so null keeps the text valid and the array at its
  // length.
  Inner in{0, {INFINITY, NAN}};
  EXPECT_EQ(JsonUtility::ToJson(in), R"({"big":0,"samples":[null,null]})");
}

TEST(JsonUtilityTest, PartialTextOverwritesOnlyWhatItNames) {
  State s{1, 2, 3, 4};
  // Spaces, a different key order and an unknown key are accepted here. The strict reader would
  // refuse "extra".
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"({ "s3" : -7, "s1": 20, "extra": [1, 2] })", s));
  EXPECT_EQ(s, (State{1, 20, 3, -7}));
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite("{}", s));
  EXPECT_EQ(s, (State{1, 20, 3, -7}));
  // Wrong types leave fields alone.
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"({"s0":"5","s1":1.5,"s2":null,"s3":true})", s));
  EXPECT_EQ(s, (State{1, 20, 3, -7}));

  Everything e = Sample();
  // Only the named parts may change: v3 keeps x and z while y becomes -8. The array given for
  // color, the number for inner and the string for words have the wrong shape and are passed over
  // without failing the call. An enum may come by name, and the integer 3 is good enough for a
  // float.
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(
      R"({"v3":{"y":-8},"color":[0,0,0,0],"kind":"Shield","inner":5,"words":"no",)"
      R"("count":-2147483648,"ratio":3})",
      e));
  Everything want = Sample();
  want.v3.y = -8;
  want.kind = Kind::Shield;
  want.count = INT32_MIN;
  want.ratio = 3;
  EXPECT_EQ(e, want);
}

TEST(JsonUtilityTest, ArraysTakeTheLengthOfTheText) {
  Everything e = Sample();
  // The list grows from two elements to three and words shrinks to none. Element 0 takes big = 7
  // and keeps its samples, element 1 stays {2, {3}} because a string is no record, and element 2
  // is new, so its unreadable "x" leaves the default 0 between 1 and 2.
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(
      R"({"list":[{"big":7},"not a record",{"samples":[1,"x",2]}],"words":[]})", e));
  ASSERT_EQ(e.list.size(), 3u);
  // Elements are overwritten like fields: an unreadable one keeps what it held, a new one
  // starts from its defaults.
  EXPECT_EQ(e.list[0].big, 7);
  EXPECT_EQ(e.list[0].samples, Sample().list[0].samples);
  EXPECT_EQ(e.list[1], Sample().list[1]);
  EXPECT_EQ(e.list[2].samples, (std::vector<float>{1, 0, 2}));
  EXPECT_TRUE(e.words.empty());
}

TEST(JsonUtilityTest, NonObjectTextIsRefused) {
  // "5" and "null" are valid JSON but not objects, and "{} {}" fails because more text follows the
  // first object. A refusal must leave the record as it was.
  for (const char* text : {"", "[1,2]", "5", "\"s0\"", "null", "{\"s0\":1", "garbage", "{} {}"}) {
    State s{1, 2, 3, 4};
    EXPECT_FALSE(JsonUtility::FromJsonOverwrite(text, s)) << text;
    EXPECT_EQ(s, (State{1, 2, 3, 4})) << text;
  }
}

TEST(JsonUtilityTest, OutOfRangeFloatsSaturate) {
  Inner in;
  // 1e39 is beyond the float range and becomes infinity, while 1e-50 is below the smallest
  // subnormal and becomes 0. 3.4028235e38 is slightly above FLT_MAX as a decimal but rounds down
  // to it, so the largest float survives its own shortest text.
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"({"samples":[1e39,-1e39,3.4028235e38,1e-50]})", in));
  ASSERT_EQ(in.samples.size(), 4u);
  EXPECT_EQ(in.samples[0], INFINITY);
  EXPECT_EQ(in.samples[1], -INFINITY);
  EXPECT_EQ(in.samples[2], FLT_MAX);
  EXPECT_EQ(in.samples[3], 0.0f);
}

TEST(JsonUtilityTest, CurveAndGradientTravelAsRecords) {
  AnimationCurve curve;
  // The keys arrive out of order, and the one at time 0 has no tangents. The curve must sort them
  // by time and leave the missing tangents at 0, as the text written back shows.
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(
      R"({"keys":[{"time":1,"value":2,"inTangent":0,"outTangent":0},{"time":0,"value":5}]})",
      curve));
  ASSERT_EQ(curve.length(), 2u);
  EXPECT_EQ(curve.keys()[0].time, 0);  // sorted after reading
  EXPECT_EQ(curve.Evaluate(1), 2);
  EXPECT_EQ(JsonUtility::ToJson(curve),
            R"({"keys":[{"time":0,"value":5,"inTangent":0,"outTangent":0},)"
            R"({"time":1,"value":2,"inTangent":0,"outTangent":0}]})");

  Gradient g({{Color::red(), 0}, {Color::green(), 1}}, {{0.5f, 0}}, Gradient::Mode::Fixed);
  std::string json = JsonUtility::ToJson(g);
  EXPECT_EQ(json, R"({"colorKeys":[{"color":{"r":1,"g":0,"b":0,"a":1},"time":0},)"
                  R"({"color":{"r":0,"g":1,"b":0,"a":1},"time":1}],)"
                  R"("alphaKeys":[{"alpha":0.5,"time":0}],"mode":1})");
  Gradient back;
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(json, back));
  for (float t : {0.0f, 0.3f, 1.0f}) EXPECT_EQ(back.Evaluate(t), g.Evaluate(t)) << t;
  // Changes the mode alone, so the colour keys from the earlier read must still be there. Halfway
  // between red at 0 and green at 1, blending gives r = 0.5, where the fixed mode would give one
  // key's colour unmixed.
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"({"mode":"Blend"})", back));
  EXPECT_NEAR(back.Evaluate(0.5f).r, 0.5f, 1e-6f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Text from outside the program: everything the lenient reader skips is refused, with the path
// of the field, and whatever the writer writes still reads back.
TEST(JsonUtilityTest, StrictReadingRefusesWhatTheLenientOneSkips) {
  Everything back;
  std::string error;
  Everything e = Sample();
  ASSERT_TRUE(JsonUtility::FromJsonStrict(JsonUtility::ToJson(e), back, error)) << error;
  EXPECT_EQ(back, e);
  // The error gives the path to the field, with an index for array elements, as in list[1].bigger.
  // Text that is no object or does not parse has no field to name, so its message stands alone.
  // 1e39 is an error here, while the lenient reader turns it into infinity.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"count":"5"})", "count: expected an integer from -2147483648 to 2147483647"},
      {R"({"count":2147483648})", "count: expected an integer from -2147483648 to 2147483647"},
      {R"({"small":256})", "small: expected an integer from 0 to 255"},
      {R"({"ratio":1e39})", "ratio: number out of range for a float"},
      {R"({"flag":1})", "flag: expected true or false"},
      {R"({"kind":"Sword"})", "kind: unknown value \"Sword\""},
      {R"({"kind":3})", "kind: expected an integer from 0 to 2"},
      {R"({"v3":{"x":1,"w":2}})", "v3: w: unknown field"},
      {R"({"inner":{"samples":[1,"x"]}})", "inner.samples[1]: expected a number"},
      {R"({"list":[{"big":1},{"bigger":2}]})", "list[1].bigger: unknown field"},
      {R"({"extra":true})", "extra: unknown field"},
      {"[1]", "expected a JSON object"},
      {"{", "not valid JSON"},
  };
  for (const Case& c : cases) {
    Everything r;
    EXPECT_FALSE(JsonUtility::FromJsonStrict(c.text, r, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace engine
