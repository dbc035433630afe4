#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class Weapon;

/// A lamp on a weapon that tells its rhythm at a glance: dim while the weapon may not fire,
/// then brightening from just after a shot to full as the next one comes due.
class WeaponLamp : public engine::Component {
  QT_COMPONENT(WeaponLamp, engine::Component)

 public:
  WeaponLamp() = default;
  WeaponLamp(const WeaponLamp& o)
      : engine::Component(o),
        _weapon(o._weapon),
        _idleColor(o._idleColor),
        _chargedColor(o._chargedColor) {}

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  /// 0 right after a shot (or while not allowed to fire), 1 when the next shot is due.
  float Charge() const { return _charge; }

 private:
  engine::Handle<Weapon> _weapon;
  engine::Color _idleColor{1, 0.3f, 0.3f, 0.25f};
  engine::Color _chargedColor{1, 0.3f, 0.3f, 1};
  engine::Handle<engine::SpriteRenderer> _sprite;
  float _charge = 0;
};

}  // namespace game
