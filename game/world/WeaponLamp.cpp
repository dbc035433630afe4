/*
 * Turns a weapon's recovery time into a charge from 0 to 1 each frame and blends the sprite's
 * colour by it.
 */
#include "game/world/WeaponLamp.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "game/world/Weapon.h"

namespace game {

QT_DEFINE_COMPONENT(WeaponLamp)

void WeaponLamp::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_weapon);
  QT_FIELD(_idleColor);
  QT_FIELD(_chargedColor);
}

void WeaponLamp::Awake() {
  _sprite = GetComponent<engine::SpriteRenderer>();
}

void WeaponLamp::Update() {
  const Weapon* weapon = _weapon.Get();
  // Reset first, so a missing weapon, one that may not fire or one without a delay reads as 0; the
  // delay test also prevents a division by zero. With a delay of 2 and 1 second left, the charge
  // is 0.5 and the blend 0.25.
  _charge = 0;
  if (weapon && weapon->AllowFire && weapon->FireRecoveryDelay() > 0)
    _charge = std::clamp(
        1.0f - (weapon->FireRecoveredTime() - engine::Time::time()) / weapon->FireRecoveryDelay(),
        0.0f, 1.0f);
  engine::SpriteRenderer* sprite = _sprite.Get();
  if (!sprite) return;
  // Slow at first and quick at the end, so the last moment before a shot stands out.
  const float t = _charge * _charge;
  const engine::Color a = _idleColor, b = _chargedColor;
  sprite->SetColor(
      {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t});
}

}  // namespace game
