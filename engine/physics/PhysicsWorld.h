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
///
/// The world keeps everything it knows of a collider or body at run time (bodies, fixtures,
/// dirty flags) in its own records, keyed by object id; the components hold only what is
/// authored and ask the world for the rest. Its jobs live in their own files: ContactReports
/// (pairs and reports), ColliderShapes (shape building), BodySync (body sync and mass) and
/// PhysicsQueries.
class PhysicsWorld : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world simulating the collider or rigid body, or null. Usually its scene's, but an
  /// object moved to another scene stays in the world it joined until it leaves.
  template <class ColliderOrBody>
  static PhysicsWorld* Holding(const ColliderOrBody& component) {
    return Claimed(component.GetInstanceID());
  }

  void FixedStep(float dtSec) override;
  /// Around drawing: interpolating bodies show the pose `Time::fixedStepFraction()` of the
  /// way from their previous step to their last; afterwards their transforms get the exact
  /// pose back, unseen by the simulation.
  void BeforeDraw() override;
  void AfterDraw() override;

  /// Makes the shapes of colliders enabled or changed since the last step (queries do this).
  void BuildPending();
  Collider2D* OverlapCircle(Vector2 point, float radius, int layerMask);
  void OverlapCircleAll(Vector2 point, float radius, int layerMask, std::vector<Collider2D*>& out);

  Scene& scene() const { return _scene; }
  /// Physics steps run by this world.
  uint64_t stepCount() const;
  /// Collider pairs touching after the last step.
  size_t touchingPairCount() const;

  // ----- what the colliders tell and ask -----
  void AddCollider(Collider2D& c);
  /// Takes the collider out; its pairs end, reporting their exits when `report`.
  void RemoveCollider(Collider2D& c, bool report);
  /// Its shapes changed (`newMaterial`: make new fixtures, as contacts mix friction when they
  /// begin); they are made again before the next step or query.
  void ColliderChanged(const Collider2D& c, bool newMaterial = false);
  void ColliderLayerChanged(const Collider2D& c);
  Bounds ColliderBounds(const Collider2D& c);
  Rigidbody2D* AttachedRigidbody(const Collider2D& c);
  int ShapeCount(const Collider2D& c);

  // ----- what the rigid bodies tell and ask -----
  void AddBody(Rigidbody2D& rb);
  /// Takes the body out, leaving its last velocity with the component.
  void RemoveBody(Rigidbody2D& rb);
  /// Which setting of a body changed.
  enum class BodyChange { Settings, Drag, AngularDrag, GravityScale, CollisionDetection };
  void BodyChanged(const Rigidbody2D& rb, BodyChange change);
  /// The simulated motion: false (nothing written) while the body has none.
  bool Velocity(const Rigidbody2D& rb, Vector2& velocity, float& angularDegPerSec) const;
  bool Pose(const Rigidbody2D& rb, Vector2& position, float& angleDeg) const;
  /// Where an interpolating body is drawn now; false for a body that draws at its transform.
  bool DrawnPosition(const Rigidbody2D& rb, Vector2& position) const;
  void SetVelocity(const Rigidbody2D& rb, Vector2 velocity);
  void SetAngularVelocity(const Rigidbody2D& rb, float degPerSec);

 private:
  struct Impl;
  /// The world holding each simulated component, by its object slot: components ask many
  /// times a step, and one table answers without looking through scenes.
  struct Holder {
    PhysicsWorld* world = nullptr;
    uint32_t generation = 0;
  };
  static inline std::vector<Holder> _claims;
  static PhysicsWorld* Claimed(ObjectId id) {
    if (id.index >= _claims.size()) return nullptr;
    const Holder& c = _claims[id.index];
    return c.generation == id.generation ? c.world : nullptr;
  }
  void Claim(ObjectId id);
  void Release(ObjectId id);

  Scene& _scene;
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
