#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace game {

/// Scene settings shared by several parts of the game: the biped settings, the parents of
/// spawned objects, the physics layer numbers, and frame and physics-step counters for work
/// that must happen at most once per physics step.
class Globals : public engine::Component {
  QT_COMPONENT(Globals, engine::Component)

 public:
  static constexpr int WATER_LAYER = 4;
  static constexpr int BIPED_LAYER = 8;
  static constexpr int PROJECTILE_LAYER = 9;
  static constexpr int MACHINE_LAYER = 10;

  /// Biped settings, all authored in the scene.
  struct Bipeds {
    /// The biped template a touch spawns. (A plain object reference until the biped class
    /// exists; it will become a reference to the Biped component.)
    engine::Handle<engine::GameObject> biped;
    /// Least time between two spawns, seconds.
    float bipedSpawnNextDelay = 0.5f;
    /// Radius of the free-space test around a spawn point, world units.
    float bipedSpawnCheckRadius = 0.5f;
    /// Layers whose colliders do not block a spawn (bit mask).
    int32_t bipedSpawnCheckIgnoredLayers = 0;
    /// Width of the screen border in which a touch spawns nothing, screen pixels.
    float disallowTouchBorderWeight = 0;
    /// Squared distance from the flock centroid beyond which a biped is pulled back.
    float groupingFarThresholdSqrd = 0;
    float groupingBoostFraction = 0;
    int32_t newPowerupBipedCount = 1;
    /// Least time between two accepted non-coin pick-ups, seconds.
    float nextPowerupPickupDelay = 0;
    /// The stray check runs once in this many frames.
    int32_t killStraysFrameRate = 30;
    /// Distance from the camera beyond which an off-screen biped dies, world units.
    float strayBipedDistance = 0;
    /// Distance outside every chamber's box beyond which a biped has left the chain for good
    /// and dies as a stray does, world units (without a chamber chain nobody leaves it).
    float strayOutsideChainDistance = 4;

    void Reflect(engine::FieldVisitor& v);
  };

  /// Parents of spawned objects, all authored in the scene.
  struct Containers {
    engine::Handle<engine::Transform> players;
    engine::Handle<engine::Transform> cameras;
    engine::Handle<engine::Transform> bipeds;
    engine::Handle<engine::Transform> chambers;
    engine::Handle<engine::Transform> effects;
    engine::Handle<engine::Transform> projectiles;

    void Reflect(engine::FieldVisitor& v);
  };

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void Update() override;

  /// The instance of the running game scene, or null.
  static Globals* singleton() { return _singleton.Get(); }

  uint64_t PhysicsUpdateCount() const { return _physicsUpdateCount; }
  uint64_t UpdateCount() const { return _updateCount; }

  Bipeds bipeds;
  Containers containers;

 private:
  static inline engine::Handle<Globals> _singleton;
  uint64_t _physicsUpdateCount = 0;
  uint64_t _updateCount = 0;
};

}  // namespace game
