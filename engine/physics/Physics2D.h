#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider2D;

/// Global 2D physics settings and queries. The settings survive scene loads and apply to the
/// physics world of every scene; queries look at the loaded scenes (active and kept-alive).
class Physics2D {
 public:
  /// Layer mask with every layer set.
  static constexpr int ALL_LAYERS = -1;
  static constexpr Vector2 DEFAULT_GRAVITY{0.0f, -9.81f};

  /// World units per second squared.
  static Vector2 gravity();
  /// Refuses non-finite values with a log line (gravity stays as it was).
  static void SetGravity(Vector2 g);

  /// Collision matrix: by default every layer collides with every layer.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  /// Bit i is set when colliders on `layer` collide with colliders on layer i.
  static int GetLayerCollisionMask(int layer);

  /// Whether OverlapCircle and OverlapCircleAll report trigger colliders (default true).
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  /// A collider overlapping the circle (world units) whose object's layer is in `layerMask`,
  /// or null. Colliders made since the last physics step are included.
  static Collider2D* OverlapCircle(Vector2 point, float radius, int layerMask = ALL_LAYERS);
  /// Every such collider, each once.
  static std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius,
                                                   int layerMask = ALL_LAYERS);

  /// Restores the defaults: gravity, a full collision matrix, queries hitting triggers.
  static void ResetSettings();

  // Used by the physics worlds.
  static bool LayersCollide(int layerA, int layerB);
  /// Changes whenever the collision matrix changes.
  static uint64_t collisionMatrixVersion();
};

}  // namespace engine
