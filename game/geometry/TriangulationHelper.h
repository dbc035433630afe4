#pragma once

#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace game {

/// Triangulator shared by the chamber shapes and the water surfaces: a linear sweep for
/// monotone outlines (TriangulationMonotone.h), ear clipping for the rest. It keeps one static
/// working copy of the polygon and static scratch buffers, so it is not re-entrant (main loop
/// only).
class TriangulationHelper {
 public:
  /// The fewest corners a monotone outline needs to take the sweep. Below it ear clipping costs
  /// next to nothing, and small wall pieces keep the ear clipping's split: SDL's software
  /// renderer draws a rectangle split along one of its diagonals as a filled rectangle, whose
  /// right and bottom edges it rounds differently, so another split would move an edge a pixel.
  static constexpr int SWEEP_MIN_POINTS = 16;

  /// Indices into `points` (a simple polygon, either winding, first point not repeated), three
  /// per triangle, each triangle clockwise (y up). A monotone outline of at least
  /// SWEEP_MIN_POINTS corners gets the sweep's tiling; any other gets the ear clipping's, the
  /// triangle found last first, and if it is not simple or has repeated points it stops early
  /// with the triangles found so far, in the order found. Fewer than three points give none.
  static std::vector<int> Triangulate2D(std::span<const engine::Vector2> points);
  /// The same into a caller-owned list (cleared first), so per-frame callers allocate nothing.
  static void Triangulate2D(std::span<const engine::Vector2> points, std::vector<int>& indices);

  /// The plain scheme: an array shifted on every clip and every other corner tested per ear.
  /// The same triangles as Triangulate2D wherever that clips ears (every outline the sweep
  /// does not take); kept to check it against and to measure it.
  static std::vector<int> Triangulate2DReference(std::span<const engine::Vector2> points);

  /// Signed area of the working polygon; positive when it runs counter-clockwise (y up).
  static float Area();
  /// Whether the corner at V[v] between V[u] and V[w] is an ear of the first n entries of V
  /// (indices into the working polygon).
  static bool Snip(int u, int v, int w, int n, std::span<const int> V);
  /// P inside or on the border of the counter-clockwise triangle A, B, C.
  static bool InsideTriangle(engine::Vector2 A, engine::Vector2 B, engine::Vector2 C,
                             engine::Vector2 P);

  /// The polygon of the latest call.
  static const std::vector<engine::Vector2>& points() { return m_points; }

 private:
  static void TriangulateReferenceInto(std::vector<int>& indices);

  static std::vector<engine::Vector2> m_points;
};

}  // namespace game
