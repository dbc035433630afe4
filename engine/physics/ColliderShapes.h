#pragma once

// Physics-internal: turning colliders into the simulation's fixtures and keeping them where
// their transforms are.

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "engine/physics/PhysicsRecords.h"

namespace engine {

class Transform;

/// Shape building of one world: a collider's local geometry, mapped into its body's frame,
/// becomes fixtures on its rigid body, or on a static body of its own when it has none.
class ColliderShapes {
 public:
  ColliderShapes(b2World& world, PhysicsRecords& records) : _world(world), _records(records) {}

  /// Makes (or remakes) the collider's fixtures; logs once when its shapes are degenerate.
  void Build(ColliderRecord& r);
  /// Before a step: follows a transform that game code moved or rescaled.
  void Check(ColliderRecord& r);
  /// Takes the collider's fixtures (and its own static body) out of the simulation.
  void DestroyFixtures(ColliderRecord& r);
  /// Box2D leaves contacts of sleeping bodies alone, so a shape that appears, changes or moves
  /// next to one would go unnoticed: wake what lies where the shapes were and now are.
  void WakeAround(const ColliderRecord& r, const b2AABB* before = nullptr);
  /// Wakes the sleeping dynamic bodies with shapes in `box`.
  void Wake(const b2AABB& box);
  /// After every step of the world: bodies fall asleep only in a step (nothing else here
  /// puts one to sleep, and new bodies start awake), so until the next one a wake can stop at
  /// once when no dynamic body sleeps.
  void StepTaken() { _sleepersKnown = false; }
  /// Whether a dynamic body sleeps now (looked up once per step).
  bool SomeBodySleeps();
  /// World box around the collider's fixtures; false when it has none.
  static bool ShapesBox(const ColliderRecord& r, b2AABB& box);

 private:
  /// A shape in body space, ready for Box2D.
  struct BodyShape {
    bool circle = false;
    int count = 0;
    b2Vec2 v[b2_maxPolygonVertices];
    b2Vec2 center{0, 0};
    float radius = 0;
  };

  /// The rigid body the collider moves with: the first with a body at or above its object.
  BodyRecord* FindBody(ColliderRecord& r) const;
  const LocalGeometry& Geometry(ColliderRecord& r);
  static bool ComputeMap(ColliderRecord& r, Transform* bodyTransform, float map[6], Vector2& pos,
                         float& angle);
  static bool SameMap(const float a[6], const float b[6]);
  std::string MakeShapes(ColliderRecord& r, const float map[6], bool mapOk);
  static void SetShape(b2Fixture* f, const BodyShape& s);
  b2Fixture* CreateFixture(b2Body* body, ColliderRecord& r, const BodyShape& s);
  void ApplyShapes(ColliderRecord& r, b2Body* body);

  b2World& _world;
  PhysicsRecords& _records;
  std::vector<BodyShape> _shapes;  // scratch, kept to avoid allocating every build
  // Whether a dynamic body sleeps, looked up at the first wake after a step. Waking only
  // lessens the sleepers, so a kept "some sleep" is at worst a query that finds none.
  bool _sleepersKnown = false;
  bool _someBodySleeps = true;
};

}  // namespace engine
