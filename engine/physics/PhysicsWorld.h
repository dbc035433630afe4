#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

/// The 2D simulation of one scene (obtained with `scene.System<PhysicsWorld>()`). Each physics
/// step it pushes moved kinematic and static transforms to their bodies, takes over transforms
/// that game code moved, rebuilds changed shapes, steps the simulation, writes the dynamic
/// bodies' poses to their transforms and then delivers the trigger and collision reports.
class PhysicsWorld : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void FixedStep(float dtSec) override;

  /// Makes the shapes of colliders enabled or changed since the last step (queries do this).
  void BuildPending();
  Collider2D* OverlapCircle(Vector2 point, float radius, int layerMask);
  void OverlapCircleAll(Vector2 point, float radius, int layerMask, std::vector<Collider2D*>& out);

  Scene& scene() const { return _scene; }
  /// Physics steps run by this world.
  uint64_t stepCount() const;
  /// Collider pairs touching after the last step.
  size_t touchingPairCount() const;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  struct Impl;

  // Called by the components.
  void AddCollider(Collider2D* c);
  void RemoveCollider(Collider2D* c, bool report);
  void ColliderChanged(Collider2D* c);
  void ColliderLayerChanged(Collider2D* c);
  void AddBody(Rigidbody2D* rb);
  void RemoveBody(Rigidbody2D* rb);
  void BodyChanged(Rigidbody2D* rb);
  Bounds ColliderBounds(const Collider2D* c);

  Scene& _scene;
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
