/*
 * Turns a collider touch into a taken pick-up. The trigger callback hands the other object to the
 * layer and visibility checks, then an event asks its listener whether the flock takes it. Only an
 * accepted pick-up is reported to the chamber manager and destroyed; a refused one stays and can
 * be touched again.
 */
#include "game/generation/Pickup.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/generation/ChamberManager.h"
#include "game/sandbox/Globals.h"

namespace game {

QT_DEFINE_COMPONENT(Pickup)

void Pickup::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_pickupType);
}

void Pickup::Awake() {
  Initialize();
}

void Pickup::Initialize() {
  _sprite = GetComponent<engine::SpriteRenderer>();
  if (engine::SpriteRenderer* sprite = _sprite.Get()) sprite->WatchVisibility();
}

void Pickup::OnTriggerEnter2D(engine::Collider2D& other) {
  if (engine::GameObject* go = other.gameObject()) ProcessEntry(*go);
}

void Pickup::ProcessEntry(engine::GameObject& other) {
  if (other.layer() != Globals::BIPED_LAYER) return;
  // A pick-up off screen cannot be taken.
  engine::SpriteRenderer* sprite = _sprite.Get();
  if (!sprite || !sprite->isVisible()) return;
  if (!TryApply(other)) return;
  engine::Object::Destroy(gameObject());
}

bool Pickup::TryApply(engine::GameObject& biped) {
  bool taken = false;
  // The listener answers through the `taken` reference, so with nobody listening it stays false
  // and the pick-up remains.
  OnTryPickup.Invoke(_pickupType, biped, taken);
  if (!taken) return false;
  if (ChamberManager* manager = ChamberManager::singleton()) manager->SetCurrentPickup(_pickupType);
  return true;
}

}  // namespace game
