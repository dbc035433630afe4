/*
 * Reacts to bipeds crossing a chamber's entry trigger. Both callbacks meet in ProcessEntry, which
 * switches the weapons on entry and exit, and on a counted entry raises the points event and
 * passes the chamber number to the chamber manager.
 */
#include "game/generation/Trigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "game/generation/Chamber.h"
#include "game/generation/ChamberManager.h"
#include "game/sandbox/Globals.h"

namespace game {

QT_DEFINE_COMPONENT(Trigger)

void Trigger::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_allowOneEntry);
}

void Trigger::OnTriggerEnter2D(engine::Collider2D& other) {
  if (engine::GameObject* go = other.gameObject()) ProcessEntry(*go, true);
}

void Trigger::OnTriggerExit2D(engine::Collider2D& other) {
  if (engine::GameObject* go = other.gameObject()) ProcessEntry(*go, false);
}

game::Chamber* Trigger::Chamber() const {
  return _chamber.Get();
}

void Trigger::SetChamber(game::Chamber* chamber) {
  _chamber = chamber;
}

void Trigger::ProcessEntry(engine::GameObject& other, bool enter) {
  if (other.layer() != Globals::BIPED_LAYER) return;
  game::Chamber* chamber = _chamber.Get();
  if (!enter) {
    // A biped switched off (on death) leaves no trace: the weapons stay on.
    if (other.activeInHierarchy() && chamber) chamber->SetWeaponsActive(false);
    return;
  }
  // Stands before the one-entry check so that a biped coming back finds the weapons on again,
  // though it earns nothing.
  if (chamber) chamber->SetWeaponsActive(true);
  // With `_allowOneEntry` off, every entry scores and drives the generation again.
  if (_hasBeenEntered && _allowOneEntry) return;
  OnAddPoints.Invoke(other, PointType::Chamber);
  AdvanceGeneration();
  _hasBeenEntered = true;
}

void Trigger::AdvanceGeneration() {
  if (ChamberManager* manager = ChamberManager::singleton())
    manager->UpdateAutoGeneration(_chamberNumber);
}

}  // namespace game
