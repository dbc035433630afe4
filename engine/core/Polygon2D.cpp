/*
 * Counts how often a rightward ray from the point crosses the outline; an odd count means inside.
 */
#include "engine/core/Polygon2D.h"

#include <cmath>

namespace engine {

namespace {

/// The edge from `a` to `b` crosses the horizontal ray going right from `p`.
bool Crosses(Vector2 a, Vector2 b, Vector2 p) {
  // A vertex level with `p` counts as below, and horizontal edges fail here before the division by
  // zero.
  return (a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
}

}  // namespace

bool Polygon2D::Contains(std::span<const Vector2> outline, Vector2 p) {
  bool in = false;
  for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
    if (Crosses(outline[i], outline[j], p)) in = !in;
  return in;
}

bool Polygon2D::ContainsOrOnEdge(std::span<const Vector2> outline, Vector2 p, float edgeTolerance) {
  bool in = false;
  for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    Vector2 a = outline[j], b = outline[i];
    Vector2 ab = b - a, ap = p - a;
    float dot = Vector2::Dot(ab, ap);
    // The dot range keeps the hit within the segment: from (0,0) to (4,0) it is 0 to 16.
    if (std::fabs(Vector2::Cross(ab, ap)) < edgeTolerance && dot >= 0 && dot <= ab.SqrMagnitude())
      return true;
    if (Crosses(a, b, p)) in = !in;
  }
  return in;
}

}  // namespace engine
