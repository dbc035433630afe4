#pragma once

// Physics-internal: rigid bodies and their transforms, before and after each step.

#include "engine/physics/PhysicsRecords.h"

namespace engine {

class ColliderShapes;

/// Body sync and mass of one world: the simulation's bodies take their settings and mass from
/// their Rigidbody2D; kinematic and static bodies follow their transforms, dynamic bodies write
/// theirs after each step.
class BodySync {
 public:
  BodySync(b2World& world, ColliderShapes& shapes) : _world(world), _shapes(shapes) {}

  /// Makes the simulation's body for `r`, at its transform's pose.
  void Create(BodyRecord& r);
  /// Type, damping, gravity scale, constraints, continuous detection, simulated.
  void ApplySettings(BodyRecord& r);
  /// Box2D derives mass from density; scales it to the authored mass, keeping its spread.
  static void ApplyMass(BodyRecord& r);
  /// Before a step: takes over a transform that game code moved.
  void Sync(BodyRecord& r, float dtSec);
  /// After a step: writes the body's pose to its transform.
  void WriteBack(BodyRecord& r);

 private:
  b2World& _world;
  ColliderShapes& _shapes;
};

}  // namespace engine
