#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Rigidbody2D;
struct Collision2D;
}  // namespace engine

namespace game {

/// A shot that flies along its own right direction. On its first solid impact it shows an
/// impact effect, kills a biped it hits, and then sticks into what it hit or vanishes. A
/// sticking shot that hits a biped flies on and may hit again.
class Projectile : public engine::Component {
  QT_COMPONENT(Projectile, engine::Component)

 public:
  /// Constant: the speed is set again every frame; Initial: once, then physics takes over.
  enum class VelocityType { Constant = 0, Initial = 1 };
  enum class ImpactAction { Stick = 0, Destroy = 1 };

  Projectile() = default;
  /// A copy keeps the tuning values; it has not stuck.
  Projectile(const Projectile& o);

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;

  /// Projectile layer, the rigid body, and the first push.
  void Initialize();
  void ApplyVelocity();
  void Impact(const engine::Collision2D& collision);

  bool Stuck() const { return _stuck; }
  VelocityType GetVelocityType() const { return _velocityType; }
  ImpactAction GetImpactAction() const { return _impactAction; }
  float Velocity() const { return _velocity; }

 private:
  VelocityType _velocityType = VelocityType::Constant;
  float _velocity = 10.0f;  ///< units/s along the right axis
  engine::Handle<engine::GameObject> _impactEffect;
  ImpactAction _impactAction = ImpactAction::Destroy;
  engine::Vector2 _impactStickRotationRange{0.0f, 0.0f};  ///< degrees, (min, max)
  bool _stuck = false;
  engine::Handle<engine::Rigidbody2D> _rigidbody;
};

}  // namespace game

QT_ENUM_NAMES(game::Projectile::VelocityType, "Constant", "Initial")
QT_ENUM_NAMES(game::Projectile::ImpactAction, "Stick", "Destroy")
