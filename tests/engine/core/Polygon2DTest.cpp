#include "engine/core/Polygon2D.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(Polygon2DTest, InsideOutsideAndOnTheEdgeOfAConcaveOutline) {
  // An L: the notch at the top right is outside. Both windings answer alike.
  std::vector<Vector2> l = {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
  std::vector<Vector2> reversed(l.rbegin(), l.rend());
  struct Case {
    Vector2 p;
    bool inside, onEdge;
  } cases[] = {
      {{1, 1}, true, true},   {{3, 1}, true, true},   {{1, 3}, true, true},
      {{3, 3}, false, false}, {{5, 1}, false, false}, {{-1, 2}, false, false},
      {{2, 3}, false, true},  {{4, 1}, false, true},  {{0, 0}, false, true},
  };
  for (const Case& c : cases) {
    for (const auto* outline : {&l, &reversed}) {
      if (c.inside || !c.onEdge)  // edge points may go either way without the tolerance
        EXPECT_EQ(Polygon2D::Contains(*outline, c.p), c.inside) << c.p.x << "," << c.p.y;
      EXPECT_EQ(Polygon2D::ContainsOrOnEdge(*outline, c.p), c.onEdge) << c.p.x << "," << c.p.y;
    }
  }
  EXPECT_FALSE(Polygon2D::Contains(std::vector<Vector2>{}, {0, 0}));
}

}  // namespace
}  // namespace engine
