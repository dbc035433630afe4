#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// A collider's shapes in its object's local space, offset applied: what the physics world
/// turns into the simulation's shapes.
struct LocalGeometry {
  std::vector<Vector2> points;        ///< corners of the convex polygons, one after another
  std::vector<uint32_t> polygonEnds;  ///< where each polygon's corners end in `points`
  std::vector<Vector3> circles;       ///< centre x, y and radius z
  std::string problem;  ///< why some of it is degenerate (for the log line); empty when fine
  /// Adds a convex polygon of at most 8 corners, moved by `shift`.
  void AddPolygon(const std::vector<Vector2>& corners, Vector2 shift = {0, 0}) {
    for (Vector2 c : corners) points.push_back(c + shift);
    polygonEnds.push_back(static_cast<uint32_t>(points.size()));
  }
  void Clear() {
    points.clear();
    polygonEnds.clear();
    circles.clear();
    problem.clear();
  }
};

}  // namespace engine
