#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// Splits outlines into the small convex polygons the physics engine accepts.
class ConvexDecomposition {
 public:
  /// Largest vertex count of one convex piece (the physics engine's polygon limit).
  static constexpr int MAX_VERTICES = 8;

  /// Convex pieces (counter-clockwise, at most MAX_VERTICES each) that together cover the simple
  /// outline `outline` (either winding; closed implicitly). Repeated and collinear points are
  /// dropped first. Returns false, leaving `pieces` empty, when the outline is degenerate:
  /// fewer than 3 distinct points, no area, or a non-finite coordinate.
  static bool Split(const std::vector<Vector2>& outline, std::vector<std::vector<Vector2>>& pieces);

  /// Turns `count` points (world units) into a polygon the physics engine accepts without
  /// complaint: finite, welded at its tolerance, strictly convex, counter-clockwise, with area.
  /// Writes at most MAX_VERTICES points to `out` and returns their number, or 0 when no such
  /// polygon exists (the points are degenerate at that size).
  static int CleanConvex(const Vector2* points, int count, Vector2* out);

  /// Signed area (positive when counter-clockwise).
  static float SignedArea(const std::vector<Vector2>& polygon);
};

}  // namespace engine
