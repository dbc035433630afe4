/*
 * Tests gradients that keep colour and alpha in two separate key lists, each sorted by time and
 * evaluated on its own before the results are joined into one colour. Blend mode interpolates
 * linearly between neighbouring keys, while Fixed mode takes one key's value unchanged. Missing
 * and overlong lists are covered too.
 */
#include <gtest/gtest.h>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Gradient.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

void ExpectColorNear(Color got, Color want) {
  EXPECT_NEAR(got.r, want.r, 1e-6f);
  EXPECT_NEAR(got.g, want.g, 1e-6f);
  EXPECT_NEAR(got.b, want.b, 1e-6f);
  EXPECT_NEAR(got.a, want.a, 1e-6f);
}

TEST(GradientTest, EvaluatesBlendAndFixed) {
  // Keys given out of order on purpose.
  const std::vector<GradientColorKey> colors = {
      {{0, 0, 1, 0.3f}, 0.8f}, {{1, 0, 0, 0.3f}, 0.2f}, {{0, 1, 0, 0.3f}, 0.5f}};
  // Each key is alpha, then time: opaque at 0 and clear at 1, so in Blend mode alpha is 1 - t.
  const std::vector<GradientAlphaKey> alphas = {{1, 0}, {0, 1}};
  Gradient blend(colors, alphas, Gradient::Mode::Blend);
  Gradient fixed(colors, alphas, Gradient::Mode::Fixed);
  struct Case {
    const Gradient* g;
    float t;
    Color expected;
  };
  // Blend at 0.35 lies halfway between red at 0.2 and green at 0.5, giving (0.5, 0.5, 0) with
  // alpha 0.65. Fixed at 0.21 already takes the green key, and its alpha comes from the key at 1,
  // which is 0.
  const Case cases[] = {
      // Clamped before the first and after the last key; the colour keys' own alpha is unused.
      {&blend, -1.0f, {1, 0, 0, 1}},
      {&blend, 0.2f, {1, 0, 0, 0.8f}},
      {&blend, 0.35f, {0.5f, 0.5f, 0, 0.65f}},
      {&blend, 0.5f, {0, 1, 0, 0.5f}},
      {&blend, 0.65f, {0, 0.5f, 0.5f, 0.35f}},
      {&blend, 0.9f, {0, 0, 1, 0.1f}},
      {&blend, 2.0f, {0, 0, 1, 0}},
      // Fixed: the first key at or after t; the last key past the end.
      {&fixed, 0.0f, {1, 0, 0, 1}},
      {&fixed, 0.2f, {1, 0, 0, 0}},
      {&fixed, 0.21f, {0, 1, 0, 0}},
      {&fixed, 0.5f, {0, 1, 0, 0}},
      {&fixed, 0.51f, {0, 0, 1, 0}},
      {&fixed, 5.0f, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    // Names the row, since a failure inside the helper reports the same line for all of them.
    SCOPED_TRACE(testing::Message() << (c.g == &blend ? "blend" : "fixed") << " t=" << c.t);
    ExpectColorNear(c.g->Evaluate(c.t), c.expected);
  }
}

TEST(GradientTest, MissingKeysMeanWhiteAndOpaque) {
  ExpectColorNear(Gradient().Evaluate(0.5f), Color::white());
  Gradient alphaOnly({}, {{0.25f, 0}});
  ExpectColorNear(alphaOnly.Evaluate(0.7f), {1, 1, 1, 0.25f});
  Gradient colorOnly({{Color::red(), 0}}, {});
  ExpectColorNear(colorOnly.Evaluate(0.7f), {1, 0, 0, 1});
}

TEST(GradientTest, KeepsAtMostEightKeysOfEachKind) {
  std::vector<GradientColorKey> colors;
  std::vector<GradientAlphaKey> alphas;
  // Ten keys of each kind, latest first, so the lists need both sorting and cutting.
  for (int i = 9; i >= 0; --i) {
    colors.push_back({{i / 10.0f, 0, 0, 1}, i / 10.0f});
    alphas.push_back({i / 10.0f, i / 10.0f});
  }
  LogCapture log;
  Gradient g(colors, alphas);
  EXPECT_EQ(g.colorKeys().size(), 8u);
  EXPECT_EQ(g.alphaKeys().size(), 8u);
  // One message for each list that was cut.
  EXPECT_EQ(log.Count("[gradient]"), 2u);
  for (size_t i = 1; i < 8; ++i) EXPECT_LT(g.colorKeys()[i - 1].time, g.colorKeys()[i].time);
}

}  // namespace
}  // namespace engine
