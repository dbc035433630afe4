/*
 * Checks the mesh that WallTrim::Build makes for wall outlines inside a chamber box. Each test
 * hands Build an outline, a box and a style, then inspects the colours and positions of the
 * vertices. Rim, shade and pattern each have their own colour, so counting vertices of one colour
 * tells how many quads of that kind were built. Reversed winding, a face on the box edge and an
 * outline of two points are covered too.
 */
#include "game/geometry/WallTrim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using engine::Color;
using engine::Vector2;
using game::WallTrim;

namespace {

// The three colours must differ from each other, because the tests tell the layers apart by colour
// alone.
WallTrim::Style Plain() {
  WallTrim::Style s;
  s.rim = Color(1, 1, 1, 1);
  s.shade = Color(0, 0, 0, 1);
  s.pattern = Color(0.5f, 0.5f, 0.5f, 1);
  return s;
}

// Counts vertices, not quads: 16 means four quads.
size_t CountColour(const WallTrim::MeshData& m, Color c) {
  return static_cast<size_t>(std::count(m.colors.begin(), m.colors.end(), c));
}

}  // namespace

TEST(WallTrimTest, RimsEveryOpenFaceInsideTheSolidAndSkipsCutFaces) {
  // A 4x4 block standing in a 10x10 box: all four faces border open space.
  std::vector<std::vector<Vector2>> block = {{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}};
  engine::Rect box(-5, -5, 10, 10);
  for (bool clockwise : {false, true}) {
    auto paths = block;
    if (clockwise) std::reverse(paths[0].begin(), paths[0].end());
    WallTrim::MeshData m;
    WallTrim::Build(paths, {0, 0}, box, {-5, -5}, Plain(), m);
    EXPECT_EQ(CountColour(m, Color(1, 1, 1, 1)), 16u) << "four rim quads, either winding";
    EXPECT_EQ(CountColour(m, Color(0, 0, 0, 1)), 16u) << "four shade quads";
    EXPECT_EQ(m.vertices.size(), m.colors.size());
    for (const auto& v : m.vertices) {
      EXPECT_LE(std::fabs(v.x), 2.0f + 1e-4f) << "the trim never leaves what the physics touches";
      EXPECT_LE(std::fabs(v.y), 2.0f + 1e-4f);
    }
  }
  // The same block against the box's left edge: that face runs on into the next chamber.
  std::vector<std::vector<Vector2>> wall = {{{-5, -2}, {-1, -2}, {-1, 2}, {-5, 2}}};
  WallTrim::MeshData m;
  WallTrim::Build(wall, {0, 0}, box, {-5, -5}, Plain(), m);
  EXPECT_EQ(CountColour(m, Color(1, 1, 1, 1)), 12u) << "three rimmed faces";
  for (size_t i = 0; i < m.vertices.size(); ++i)
    if (m.colors[i] != Color(0.5f, 0.5f, 0.5f, 1))
      EXPECT_GE(m.vertices[i].x, -5.0f - 1e-4f) << "the rim ends flush with the box, no notch";
}

TEST(WallTrimTest, PatternSitsOnTheCellGridClearOfTheFaces) {
  std::vector<std::vector<Vector2>> block = {{{-4, -4}, {4, -4}, {4, 4}, {-4, 4}}};
  WallTrim::MeshData m;
  WallTrim::Style s = Plain();
  WallTrim::Build(block, {0, 0}, engine::Rect(-6, -6, 12, 12), {-6, -6}, s, m);
  // Four vertices make a diamond. The 8x8 block holds 64 unit cells and every other one is marked,
  // which gives 32.
  size_t dots = CountColour(m, s.pattern) / 4;
  // Cells with centres at -3.5 .. 3.5 are all at least 0.5 from a face; every other one.
  EXPECT_EQ(dots, 32u);
  for (size_t i = 0; i < m.vertices.size(); i += 4) {
    if (m.colors[i] != s.pattern) continue;
    // Vertices i and i + 2 are opposite corners, so their mean is the centre: -3.5 minus its floor
    // of -4 gives 0.5.
    float cx = (m.vertices[i].x + m.vertices[i + 2].x) / 2;
    EXPECT_NEAR(cx - std::floor(cx), 0.5f, 1e-4f) << "a diamond sits on a cell centre";
  }
  WallTrim::MeshData none;
  WallTrim::Build({{{0, 0}, {1, 0}}}, {0, 0}, engine::Rect(-6, -6, 12, 12), {0, 0}, s, none);
  EXPECT_TRUE(none.triangles.empty()) << "a degenerate outline adds nothing";
}
