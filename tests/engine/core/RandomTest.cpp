/*
 * Checks the static random generator against known xor128 outputs and its ranges against chosen
 * raw values. All tests work on the one state inside Random: they set it with InitState or
 * SetState, draw, then compare. The fixture saves that state before a test and puts it back
 * afterwards, so a seed set here does not leak into later tests. Yielding builds a state whose
 * next raw draw is known, which lets the range tests hit exact edges instead of waiting for them
 * by chance.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

namespace engine {
namespace {

class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { _saved = Random::state(); }
  void TearDown() override { Random::SetState(_saved); }

  // A state whose next raw value is `raw`: with s0 = 0 the step reduces to
  // s3 ^ (s3 >> 19), which the xor below inverts.
  static Random::State Yielding(uint32_t raw) {
    // One xor is enough to invert the step, since shifting by 19 twice moves every bit out of 32.
    // For raw 0x80000 the last word becomes 0x80001, and the step gives 0x80001 ^ 1 = 0x80000. The
    // words 1 and 2 do not enter this draw.
    return {0, 1, 2, static_cast<int32_t>(raw ^ (raw >> 19))};
  }

 private:
  Random::State _saved;
};

TEST_F(RandomTest, StepMatchesReferenceSequence) {
  // Marsaglia's xor128 reference seed and its first outputs.
  const Random::State seed{123456789, 362436069, 521288629, 88675123};
  const uint32_t expected[] = {3701687786u, 458299110u, 2500872618u, 3633119408u, 516391518u};
  Random::SetState(seed);
  for (uint32_t e : expected) EXPECT_EQ(Random::NextUInt(), e);
  Random::SetState(seed);
  for (uint32_t e : expected) EXPECT_EQ(Random::NextUInt(), e) << "sequence not repeatable";
}

TEST_F(RandomTest, InitStateChainsTheMultiplierStep) {
  Random::InitState(1);
  // Each word is the one before times 1812433253 plus 1, kept to 32 bits, so seed 1 is followed by
  // 1812433254.
  EXPECT_EQ(Random::state(), (Random::State{1, 1812433254, 1900727103, -603986212}));
  Random::InitState(-407664753);
  EXPECT_EQ(Random::state(), (Random::State{-407664753, -2042035604, -1374830435, -2016673038}));
}

TEST_F(RandomTest, StateRoundTripsWordForWord) {
  const Random::State s{INT32_MIN, -1, 0, INT32_MAX};
  Random::SetState(s);
  EXPECT_EQ(Random::state(), s);
  Random::NextUInt();
  EXPECT_NE(Random::state(), s);
  Random::SetState(s);
  EXPECT_EQ(Random::state(), s);
}

TEST_F(RandomTest, YieldingHelperProducesRequestedRaw) {
  for (uint32_t raw : {0u, 1u, 0x7FFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    Random::SetState(Yielding(raw));
    EXPECT_EQ(Random::NextUInt(), raw);
  }
}

TEST_F(RandomTest, IntegerRangeMapsRawValues) {
  struct Case {
    int32_t min, max;
    uint32_t raw;
    int32_t expected;
  };
  // The results follow min + raw % (max - min): for -3..3 the span is 6, so raw 5 gives 2 and raw
  // 6 is back at -3. With max below min the remainder is subtracted: 10 - 9 = 1. Equal bounds give
  // that bound, with no division by a zero span.
  const Case cases[] = {
      {0, 2, 0, 0},
      {0, 2, 7, 1},
      {-3, 3, 5, 2},
      {-3, 3, 6, -3},
      {5, 5, 12345, 5},
      // Full int32 span: max excluded, the raw value 0xFFFFFFFF wraps to min.
      {INT32_MIN, INT32_MAX, 0xFFFFFFFEu, INT32_MAX - 1},
      {INT32_MIN, INT32_MAX, 0xFFFFFFFFu, INT32_MIN},
      {INT32_MIN, INT32_MAX, 0x80000000u, 0},
      // max < min: the result lies in (max, min].
      {10, 0, 0, 10},
      {10, 0, 9, 1},
      {10, 0, 10, 10},
      {INT32_MAX, INT32_MIN, 0xFFFFFFFEu, INT32_MIN + 1},
      {INT32_MAX, INT32_MIN, 0, INT32_MAX},
  };
  for (const Case& c : cases) {
    Random::SetState(Yielding(c.raw));
    EXPECT_EQ(Random::Range(c.min, c.max), c.expected)
        << "Range(" << c.min << ", " << c.max << ") raw " << c.raw;
  }
}

TEST_F(RandomTest, EveryIntegerDrawAdvancesOneStep) {
  Random::InitState(42);
  Random::NextUInt();
  const Random::State afterOneStep = Random::state();
  // Equal bounds must use up a draw too, or the rest of a seeded sequence would shift with the
  // arguments.
  for (auto bounds : {std::pair{5, 5}, std::pair{0, 2}, std::pair{7, -7}}) {
    Random::InitState(42);
    Random::Range(bounds.first, bounds.second);
    EXPECT_EQ(Random::state(), afterOneStep) << bounds.first << ".." << bounds.second;
  }
}

TEST_F(RandomTest, IntegerRangeStaysInBounds) {
  Random::InitState(7);
  bool seen[2] = {false, false};
  for (int i = 0; i < 1000; ++i) {
    int32_t r = Random::Range(0, 2);
    // Must be an ASSERT: it ends the test before a bad r can index outside seen.
    ASSERT_TRUE(r == 0 || r == 1) << r;
    seen[r] = true;
    int32_t full = Random::Range(INT32_MIN, INT32_MAX);
    ASSERT_LT(full, INT32_MAX);
    int32_t down = Random::Range(3, -3);
    ASSERT_TRUE(down > -3 && down <= 3) << down;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(RandomTest, FloatRangeReachesBothEndsExactly) {
  struct Case {
    float min, max;
  };
  // Both ends can be reached here, unlike the integer max. The last case runs downwards.
  const Case cases[] = {{0, 1}, {-2.5f, 7.3f}, {0.1f, 0.3f}, {1e6f, 1e6f + 0.5f}, {3, -4}};
  for (const Case& c : cases) {
    Random::SetState(Yielding(0));
    EXPECT_EQ(Random::Range(c.min, c.max), c.min);
    Random::SetState(Yielding(0x7FFFFFu));
    EXPECT_EQ(Random::Range(c.min, c.max), c.max);
    // Only the low 23 bits count.
    Random::SetState(Yielding(0xFF7FFFFFu));
    EXPECT_EQ(Random::Range(c.min, c.max), c.max);
  }
  Random::SetState(Yielding(0x7FFFFFu));
  EXPECT_EQ(Random::value(), 1.0f);
  Random::SetState(Yielding(0x400000u));
  // 0x400000 / 0x7FFFFF is a little above one half, so only a near match holds.
  EXPECT_NEAR(Random::value(), 0.5f, 1e-6f);
}

TEST_F(RandomTest, FloatRangeSurvivesHugeSpan) {
  for (uint32_t raw : {0u, 1u, 0x400000u, 0x7FFFFEu, 0x7FFFFFu}) {
    Random::SetState(Yielding(raw));
    // max - min overflows a float here. An infinite result fails the bounds check, and so does
    // NaN, which compares false with everything.
    float r = Random::Range(-FLT_MAX, FLT_MAX);
    EXPECT_TRUE(r >= -FLT_MAX && r <= FLT_MAX) << raw << " -> " << r;
  }
}

TEST_F(RandomTest, FloatRangeStaysInBounds) {
  Random::InitState(99);
  for (int i = 0; i < 2000; ++i) {
    float r = Random::Range(0.1f, 0.3f);
    ASSERT_TRUE(r >= 0.1f && r <= 0.3f) << r;
  }
}

}  // namespace
}  // namespace engine
