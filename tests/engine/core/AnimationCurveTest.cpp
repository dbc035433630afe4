/*
 * Tests curves made of keys written as time, value, in tangent and out tangent. Between two keys
 * the curve is a cubic Hermite segment that uses the left key's out tangent and the right key's in
 * tangent, both scaled by the time between them. Before the first key and after the last it holds
 * that key's value.
 */
#include "engine/core/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

constexpr float INF = INFINITY;

TEST(AnimationCurveTest, EvaluatesHermiteSegments) {
  // One segment from (0, 0) to (2, 1), leaving with slope 2 and arriving flat:
  // m0 = 2 * dt = 4, m1 = 0.
  AnimationCurve eased({{0, 0, 0, 2}, {2, 1, 0, 0}});
  // Flat tangents: a smooth step through the midpoint.
  AnimationCurve flat({{0, 0, 0, 0}, {1, 1, 0, 0}});
  // Tangents on both sides of a middle key.
  AnimationCurve hump({{0, 0, 0, 0}, {1, 1, 3, -3}, {3, 0, 0, 0}});
  struct Case {
    const AnimationCurve* curve;
    float t, expected;
  };
  // For eased at t = 0.5, s = 0.25: the start tangent adds 0.140625 * 4 = 0.5625 and the end value
  // adds 0.15625, together 0.71875. For hump at t = 2 the segment is 2 long, so its slope of -3
  // becomes -6.
  const Case cases[] = {
      {&eased, 0.0f, 0.0f},  {&eased, 0.5f, 0.71875f}, {&eased, 1.0f, 1.0f},
      {&eased, 2.0f, 1.0f},  {&flat, 0.5f, 0.5f},      {&flat, 0.25f, 0.15625f},
      {&hump, 0.5f, 0.125f}, {&hump, 1.0f, 1.0f},      {&hump, 2.0f, 0.5f - 0.125f * 6},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-6f) << "t = " << c.t;
}

TEST(AnimationCurveTest, ClampsOutsideTheKeys) {
  AnimationCurve c({{1, 5, 0, 10}, {2, -3, 10, 0}});
  EXPECT_EQ(c.Evaluate(-100), 5);
  EXPECT_EQ(c.Evaluate(1), 5);
  EXPECT_EQ(c.Evaluate(2), -3);
  EXPECT_EQ(c.Evaluate(1e9f), -3);
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
  // Following the slope of 1 would give 3 at t = -1; a single key holds 7 everywhere.
  AnimationCurve single({{3, 7, 1, 1}});
  EXPECT_EQ(single.Evaluate(-1), 7);
  EXPECT_EQ(single.Evaluate(9), 7);
}

TEST(AnimationCurveTest, InfiniteTangentHoldsTheValue) {
  // One infinite tangent on either side of the segment is enough to hold the first value until the
  // second key's exact time.
  for (auto [out0, in1] : {std::pair{INF, 0.0f}, std::pair{0.0f, -INF}, std::pair{INF, INF}}) {
    AnimationCurve step({{0, 1, 0, out0}, {1, 4, in1, 0}});
    EXPECT_EQ(step.Evaluate(0.0f), 1);
    EXPECT_EQ(step.Evaluate(0.999f), 1);
    EXPECT_EQ(step.Evaluate(1.0f), 4);
  }
}

TEST(AnimationCurveTest, LinearAndConstantHelpers) {
  // The slope is (6 - 2) / (3 - 1) = 2, so inside the keys the line equals 2 * t.
  AnimationCurve line = AnimationCurve::Linear(1, 2, 3, 6);
  for (float t : {1.0f, 1.5f, 2.0f, 2.75f, 3.0f}) EXPECT_NEAR(line.Evaluate(t), 2 * t, 1e-5f) << t;
  EXPECT_EQ(line.Evaluate(0), 2);
  EXPECT_EQ(line.keys()[0].outTangent, 2);
  EXPECT_EQ(line.keys()[1].inTangent, 2);
  AnimationCurve constant = AnimationCurve::Constant(0, 1, 0.25f);
  for (float t : {-1.0f, 0.3f, 2.0f}) EXPECT_EQ(constant.Evaluate(t), 0.25f);
  // A zero-length line is a constant, not a division by zero.
  EXPECT_EQ(AnimationCurve::Linear(1, 2, 1, 5).keys()[0].outTangent, 0);
}

TEST(AnimationCurveTest, KeysStaySortedByTime) {
  AnimationCurve c({{2, 20, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}});
  c.AddKey({0.5f, 5, 0, 0});
  c.AddKey({-1, -10, 0, 0});
  c.AddKey({3, 30, 0, 0});
  ASSERT_EQ(c.length(), 6u);
  for (size_t i = 1; i < c.length(); ++i) EXPECT_LT(c.keys()[i - 1].time, c.keys()[i].time);
  EXPECT_EQ(c.Evaluate(0.5f), 5);
}

TEST(AnimationCurveTest, KeysAtTheSameTimeJumpToTheLaterOne) {
  AnimationCurve c({{0, 0, 0, 0}, {1, 1, 0, 0}});
  // The new key goes after the one already at time 1. The segment before it still ends at value 1,
  // so t = 0.5 gives 0.5 and not 2.5.
  c.AddKey({1, 5, 0, 0});
  c.AddKey({2, 5, 0, 0});
  EXPECT_EQ(c.Evaluate(1), 5);
  EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_EQ(c.Evaluate(1.5f), 5);
}

}  // namespace
}  // namespace engine
