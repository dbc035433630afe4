#pragma once

#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace game {

/// Triangulates in linear time an outline that every vertical line (or, for a turned outline,
/// every horizontal one) crosses at most twice: a water surface, most terrain. Writes the
/// triangles into `indices` (cleared first) as TriangulationHelper::Triangulate2D lists them:
/// indices into `points`, three per triangle, each clockwise (y up), n - 2 of them, tiling the
/// outline exactly. Answers false, leaving `indices` empty, for every outline it is not sure
/// of: not monotone either way, repeated points, a crossing, coordinates that are not finite,
/// or an orientation too close to straight to tell in doubles. Uses static scratch (main loop
/// only).
bool TriangulateMonotone(std::span<const engine::Vector2> points, std::vector<int>& indices);

}  // namespace game
