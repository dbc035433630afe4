/*
 * Fires on a timer: each Update checks permission and recovery, sets the next firing time and then
 * ejects. That time starts at zero, so a weapon that has not fired yet shoots in the first update
 * that allows it.
 */
#include "game/world/Weapon.h"

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/sandbox/Globals.h"

namespace game {

QT_DEFINE_COMPONENT(Weapon)

Weapon::Weapon(const Weapon& o)
    : engine::Component(o),
      AllowFire(o.AllowFire),
      _fireSound(o._fireSound),
      _ejection(o._ejection),
      _fireRecoveryDelay(o._fireRecoveryDelay) {}

void Weapon::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(AllowFire);
  QT_FIELD(_fireSound);
  QT_FIELD(_ejection);
  QT_FIELD(_fireRecoveryDelay);
}

void Weapon::Update() {
  UpdateFire();
}

bool Weapon::Recovering() const {
  return engine::Time::time() < _fireRecoveredTime;
}

void Weapon::UpdateFire() {
  if (!AllowFire || Recovering()) return;
  // Counted from this frame, not from the time the shot was due, so a late frame shifts the rhythm
  // and missed shots are not made up.
  _fireRecoveredTime = engine::Time::time() + _fireRecoveryDelay;
  Eject();
}

void Weapon::Eject() {
  if (engine::AudioSource* sound = _fireSound.Get()) sound->Play();
  const engine::GameObject* ejection = _ejection.Get();
  // The sound has already played by now, so a weapon with no ejection is still heard.
  if (!ejection) return;
  Globals* globals = Globals::singleton();
  engine::Transform* parent = globals ? globals->containers.projectiles.Get() : nullptr;
  const engine::Transform* t = transform();
  engine::Instantiate(ejection, t->position(), t->rotation(), parent);
}

void Weapon::SetAllowFire(engine::GameObject& root, bool allowFire) {
  std::vector<Weapon*> weapons;
  root.GetComponentsInChildren<Weapon>(weapons);
  for (Weapon* w : weapons) w->AllowFire = allowFire;
}

}  // namespace game
