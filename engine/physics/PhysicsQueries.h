#pragma once

// Physics-internal: questions asked of one world's shapes.

#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsRecords.h"

namespace engine {

class Collider2D;

/// Queries of one world. The world makes pending shapes before it asks.
class PhysicsQueries {
 public:
  /// A collider on a layer of `layerMask` overlapping the circle, or null; triggers count when
  /// Physics2D::queriesHitTriggers().
  static Collider2D* OverlapCircle(b2World& world, Vector2 point, float radius, int layerMask);
  /// Every such collider, each once, appended to `out`.
  static void OverlapCircleAll(b2World& world, Vector2 point, float radius, int layerMask,
                               std::vector<Collider2D*>& out);
  /// World box around the collider's fixtures, at depth `position.z`; zero size at `position`
  /// when it has none.
  static Bounds ShapesBounds(const ColliderRecord& r, Vector3 position);
};

}  // namespace engine
