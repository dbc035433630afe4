#pragma once

#include <span>

#include "engine/core/Math.h"

namespace engine {

/// Point-in-polygon for closed outlines of either winding (the last point joins the first).
class Polygon2D {
 public:
  /// True when `p` is inside by the even-odd rule; a point on an edge may go either way.
  static bool Contains(std::span<const Vector2> outline, Vector2 p);
  /// Like Contains, but a point on an edge (within `edgeTolerance` of the edge's cross product)
  /// counts as inside: for asking whether a point is in solid ground.
  static bool ContainsOrOnEdge(std::span<const Vector2> outline, Vector2 p,
                               float edgeTolerance = 1e-5f);
};

}  // namespace engine
