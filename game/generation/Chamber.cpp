/*
 * Prepares a chamber for play and answers questions about its openings. Awake searches the objects
 * below it for water, and Start has its dressing built. The authored entry points stay in the
 * chamber's own frame and go through the transform on each call, so the world positions follow
 * wherever the copy is placed or turned.
 */
#include "game/generation/Chamber.h"

#include <string_view>

#include "engine/core/Transform.h"
#include "game/camera/CameraStartingPosition.h"
#include "game/generation/ChamberDressing.h"
#include "game/geometry/ExtensionMethods.h"
#include "game/world/Weapon.h"

namespace game {

QT_DEFINE_COMPONENT(Chamber)

void Chamber::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_bounds);
  QT_FIELD(_containsWater);
  QT_FIELD(_entryPointA);
  QT_FIELD(_entryDirectionA);
  QT_FIELD(_entryPointB);
  QT_FIELD(_entryDirectionB);
  QT_FIELD(_powerupPoints);
}

// The flag is also an authored field, and the search can only raise it: a template authored as
// containing water stays so even if none is found.
void Chamber::Awake() {
  SetWaterContainment(transform());
}

void Chamber::Start() {
  ChamberDressing::Dress(*this);
}

engine::Vector2 Chamber::WorldEntryPointA() const {
  return transform()->TransformPoint(engine::Vector3(_entryPointA)).xy();
}

engine::Vector2 Chamber::WorldEntryPointB() const {
  return transform()->TransformPoint(engine::Vector3(_entryPointB)).xy();
}

// Compares the authored directions, so the answer does not change when the copy is rotated. Left
// with Right is Straight, Left with Up is a Turn.
game::ChamberDirection Chamber::ChamberDirection() const {
  return ExtensionMethods::SameAxis(_entryDirectionA, _entryDirectionB)
             ? game::ChamberDirection::Straight
             : game::ChamberDirection::Turn;
}

bool Chamber::IsStartingChamber() const {
  return GetComponent<CameraStartingPosition>() != nullptr;
}

// Searches depth first. A find ends the scan of that child list only; callers further up carry on
// with their siblings, which can do no more than set the same flag again.
void Chamber::SetWaterContainment(const engine::Transform* t) {
  if (!t) return;
  for (const engine::Transform* child : t->children()) {
    // Only the water body itself counts, not types built on it (the white-water foam), so the
    // type is matched by its exact name.
    bool isWater = false;
    for (const auto& c : child->gameObject()->components())
      if (std::string_view(c->GetType().name) == "Water") isWater = true;
    if (isWater) {
      _containsWater = true;
      return;
    }
    SetWaterContainment(child);
  }
}

void Chamber::SetWeaponsActive(bool state) {
  Weapon::SetAllowFire(*gameObject(), state);
}

}  // namespace game
