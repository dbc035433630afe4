/*
 * Publishes the scene's shared settings through a static handle, set in Awake and released in
 * OnDestroy, and counts frames and physics steps.
 */
#include "game/sandbox/Globals.h"

namespace game {

QT_DEFINE_COMPONENT(Globals)

void Globals::Bipeds::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(biped);
  QT_FIELD(bipedSpawnNextDelay);
  QT_FIELD(bipedSpawnCheckRadius);
  QT_FIELD(bipedSpawnCheckIgnoredLayers);
  QT_FIELD(disallowTouchBorderWeight);
  QT_FIELD(groupingFarThresholdSqrd);
  QT_FIELD(groupingBoostFraction);
  QT_FIELD(newPowerupBipedCount);
  QT_FIELD(nextPowerupPickupDelay);
  QT_FIELD(killStraysFrameRate);
  QT_FIELD(strayBipedDistance);
  QT_FIELD(strayOutsideChainDistance);
}

void Globals::Containers::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(players);
  QT_FIELD(cameras);
  QT_FIELD(bipeds);
  QT_FIELD(chambers);
  QT_FIELD(effects);
  QT_FIELD(projectiles);
}

void Globals::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(bipeds);
  QT_FIELD(containers);
}

void Globals::Awake() {
  _singleton = this;
}

void Globals::OnDestroy() {
  // If a newer instance has already taken the handle, the old one must not clear it.
  if (_singleton.Get() == this) _singleton.Reset();
}

void Globals::FixedUpdate() {
  // Code that remembers the count of its last run can tell from an equal count that it is still in
  // the same step.
  ++_physicsUpdateCount;
}

void Globals::Update() {
  ++_updateCount;
}

}  // namespace game
