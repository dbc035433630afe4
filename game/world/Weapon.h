#pragma once

#include "engine/core/Component.h"

namespace engine {
class AudioSource;
}

namespace game {

/// Fires its projectile at a fixed rhythm while allowed: the chamber it belongs to allows it
/// while the flock is inside. Projectiles leave from the weapon's position, facing its way,
/// and belong to the scene's projectiles container, not to the weapon.
class Weapon : public engine::Component {
  QT_COMPONENT(Weapon, engine::Component)

 public:
  Weapon() = default;
  /// A copy keeps the authored values; it has not fired yet.
  Weapon(const Weapon& o);

  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;

  void UpdateFire();
  void Eject();

  /// Switched by the chamber (Chamber::SetWeaponsActive).
  bool AllowFire = false;
  /// Game time is still before the next possible shot.
  bool Recovering() const;
  float FireRecoveryDelay() const { return _fireRecoveryDelay; }
  /// Game time of the next possible shot.
  float FireRecoveredTime() const { return _fireRecoveredTime; }
  const engine::GameObject* Ejection() const { return _ejection.Get(); }

  /// Sets AllowFire on every weapon of the object and its active descendants.
  static void SetAllowFire(engine::GameObject& root, bool allowFire);

 private:
  engine::Handle<engine::AudioSource> _fireSound;
  engine::Handle<engine::GameObject> _ejection;
  float _fireRecoveryDelay = 1.0f;  ///< seconds between shots
  float _fireRecoveredTime = 0.0f;  ///< game time
};

}  // namespace game
