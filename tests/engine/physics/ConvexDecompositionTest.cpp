/*
 * Checks how outlines are turned into convex pieces fit for physics shapes. Split is run on a
 * range of generated and hand-written outlines, and its pieces are judged by their properties, not
 * by a fixed expected result, so another valid way of cutting also passes. Outlines without area
 * must be refused. CleanConvex is tested separately on single polygons, by the number of corners
 * it keeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Polygon2D.h"
#include "engine/physics/ConvexDecomposition.h"

using engine::ConvexDecomposition;
using engine::Vector2;
using Outline = std::vector<Vector2>;

namespace {

bool InsideOutline(const Outline& o, Vector2 p) {
  return engine::Polygon2D::Contains(o, p);
}

// Corners alternate between the two radii, so Star(7, 4, 1.5f) has 14 corners, the 7 inner ones
// reflex.
Outline Star(int points, float outer, float inner) {
  Outline o;
  for (int i = 0; i < 2 * points; ++i) {
    float a = engine::Mathf::PI * i / points;
    float r = i % 2 ? inner : outer;
    o.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return o;
}

Outline Circle(int n, float r) {
  Outline o;
  for (int i = 0; i < n; ++i) {
    float a = 2 * engine::Mathf::PI * i / n;
    o.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return o;
}

/// A wall with `teeth` notches cut into its top, like a chamber floor.
Outline Comb(int teeth) {
  Outline o{{0, 0}, {static_cast<float>(2 * teeth), 0}};
  // Runs from right to left so that the whole outline stays counter-clockwise. Comb(6) is 12 wide
  // and has 2 + 6 * 5 + 1 = 33 points.
  for (int i = teeth; i-- > 0;) {
    float x = 2.0f * i;
    o.push_back({x + 2, 2});
    o.push_back({x + 1.5f, 2});
    o.push_back({x + 1.5f, 1});
    o.push_back({x + 0.5f, 1});
    o.push_back({x + 0.5f, 2});
  }
  o.push_back({0, 2});
  return o;
}

struct SplitCase {
  std::string name;
  Outline outline;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, PiecesAreSmallConvexAndCoverTheOutlineExactly) {
  const Outline& outline = GetParam().outline;
  std::vector<Outline> pieces;
  ASSERT_TRUE(ConvexDecomposition::Split(outline, pieces));
  ASSERT_FALSE(pieces.empty());
  double total = 0;
  for (const Outline& piece : pieces) {
    ASSERT_GE(piece.size(), 3u);
    ASSERT_LE(piece.size(), static_cast<size_t>(ConvexDecomposition::MAX_VERTICES));
    for (size_t i = 0; i < piece.size(); ++i) {
      Vector2 a = piece[i], b = piece[(i + 1) % piece.size()], c = piece[(i + 2) % piece.size()];
      // At a convex corner of a counter-clockwise piece the edges turn left, giving a cross
      // product of at least 0; the small tolerance allows for rounding on straight corners.
      EXPECT_GE(Vector2::Cross(b - a, c - b), -1e-5f) << "reflex corner in a piece";
    }
    float area = ConvexDecomposition::SignedArea(piece);
    EXPECT_GT(area, 0.0f) << "pieces run counter-clockwise";
    total += area;
    // The mean of a convex piece's corners lies inside that piece, so finding it outside the
    // outline proves that the piece sticks out.
    Vector2 centre{};
    for (Vector2 v : piece) centre += v;
    centre = centre / static_cast<float>(piece.size());
    EXPECT_TRUE(InsideOutline(outline, centre)) << "piece outside the outline";
  }
  // Inside the outline and adding up to its area: the pieces neither overlap nor leave gaps.
  double expected = std::fabs(ConvexDecomposition::SignedArea(outline));
  // The tolerance grows with the area: the comb covers 24 - 6 = 18, so its pieces may be off by
  // 0.0018.
  EXPECT_NEAR(total, expected, 1e-4 * expected);
}

// The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Outlines, SplitTest,
    ::testing::Values(
        SplitCase{"Square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        SplitCase{"ClockwiseSquare", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        SplitCase{"LShape", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}},
        SplitCase{"UFloor", {{-6, -1}, {6, -1}, {6, 3}, {5, 3}, {5, 0}, {-5, 0}, {-5, 3}, {-6, 3}}},
        SplitCase{"Comb", Comb(6)}, SplitCase{"Star", Star(7, 4, 1.5f)},
        SplitCase{"ConvexManySided", Circle(40, 3)},
        SplitCase{"RepeatedAndCollinearPoints",
                  {{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 2}, {2, 2}, {1, 1}, {0, 2}, {0, 1}}},
        SplitCase{"LargeCoordinates",
                  {{1000, 1000}, {1010, 1000}, {1010, 1010}, {1005, 1002}, {1000, 1010}}}),
    [](const auto& info) { return info.param.name; });

TEST(ConvexDecompositionTest, DegenerateOutlinesGiveNoPieces) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<std::string, Outline>> cases = {
      {"empty", {}},
      {"two points", {{0, 0}, {1, 0}}},
      {"collinear", {{0, 0}, {1, 0}, {2, 0}}},
      {"collinear with repeats", {{0, 0}, {1, 1}, {1, 1}, {3, 3}, {2, 2}, {0, 0}}},
      {"one point repeated", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
      {"not a number", {{0, 0}, {1, 0}, {nan, 1}}},
      {"infinite", {{0, 0}, {inf, 0}, {0, 1}}},
  };
  for (const auto& [name, outline] : cases) {
    // Starts with a leftover piece to show that a refused outline also clears the output.
    std::vector<Outline> pieces{{{9, 9}}};
    EXPECT_FALSE(ConvexDecomposition::Split(outline, pieces)) << name;
    EXPECT_TRUE(pieces.empty()) << name;
  }
}

TEST(ConvexDecompositionTest, CleanConvexKeepsOnlyWhatBox2DAccepts) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string name;
    Outline in;
    int expected;
  };
  // The near-duplicate points lie about 0.0014 apart and merge, so five corners become four. The
  // middle point 0.0001 off its line is dropped, leaving three.
  const std::vector<Case> cases = {
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, 3},
      {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 4},
      {"welded near-duplicate", {{0, 0}, {1, 0}, {1.001f, 0.001f}, {1, 1}, {0, 1}}, 4},
      {"collinear middle point", {{0, 0}, {0.5f, 0.0001f}, {1, 0}, {1, 1}}, 3},
      {"too small", {{0, 0}, {0.002f, 0}, {0, 0.002f}}, 0},
      {"flat", {{0, 0}, {1, 0}, {2, 0.001f}}, 0},
      {"not a number", {{0, 0}, {1, 0}, {nan, 1}}, 0},
  };
  for (const Case& c : cases) {
    Vector2 out[ConvexDecomposition::MAX_VERTICES];
    int n = ConvexDecomposition::CleanConvex(c.in.data(), static_cast<int>(c.in.size()), out);
    EXPECT_EQ(n, c.expected) << c.name;
    // A count of 0 means the polygon was rejected; otherwise the result runs counter-clockwise
    // even when the input was clockwise.
    if (n > 0) {
      Outline poly(out, out + n);
      EXPECT_GT(ConvexDecomposition::SignedArea(poly), 0.0f) << c.name;
    }
  }
}

}  // namespace
