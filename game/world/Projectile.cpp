/*
 * Launches a shot along its own right direction and settles what happens when it hits something.
 * Awake sets the layer, finds the body and gives the first velocity; Update renews it only for the
 * Constant type. A collision spawns the effect, kills a biped if one was hit, and then destroys
 * the shot, lets it go on or leaves it stuck, a state that blocks later velocity changes and
 * impacts.
 */
#include "game/world/Projectile.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/bipeds/Biped.h"
#include "game/sandbox/Globals.h"

namespace game {

QT_DEFINE_COMPONENT(Projectile)

Projectile::Projectile(const Projectile& o)
    : engine::Component(o),
      _velocityType(o._velocityType),
      _velocity(o._velocity),
      _impactEffect(o._impactEffect),
      _impactAction(o._impactAction),
      _impactStickRotationRange(o._impactStickRotationRange) {}

void Projectile::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_velocityType);
  QT_FIELD(_velocity);
  QT_FIELD(_impactEffect);
  QT_FIELD(_impactAction);
  QT_FIELD(_impactStickRotationRange);
}

void Projectile::Awake() {
  Initialize();
}

void Projectile::Update() {
  if (_velocityType == VelocityType::Constant) ApplyVelocity();
}

void Projectile::OnCollisionEnter2D(const engine::Collision2D& collision) {
  Impact(collision);
}

void Projectile::Initialize() {
  gameObject()->SetLayer(Globals::PROJECTILE_LAYER);
  _rigidbody = GetComponent<engine::Rigidbody2D>();
  ApplyVelocity();
}

void Projectile::ApplyVelocity() {
  engine::Rigidbody2D* rb = _rigidbody.Get();
  // A stuck shot is out of the simulation for good; nothing may set it moving again.
  if (!rb || _stuck) return;
  // Turned by 90 degrees with _velocity 8, the shot flies at (0, 8).
  rb->SetVelocity(transform()->right().xy() * _velocity);
}

void Projectile::Impact(const engine::Collision2D& collision) {
  if (_stuck) return;
  // A collision may arrive without contact points; the shot's own position then stands in.
  const engine::Vector2 point =
      collision.contacts.empty() ? transform()->position().xy() : collision.contacts[0].point;
  if (const engine::GameObject* effect = _impactEffect.Get()) {
    Globals* globals = Globals::singleton();
    engine::Transform* parent = globals ? globals->containers.effects.Get() : nullptr;
    engine::Instantiate(effect, {point.x, point.y, 0.0f}, engine::Quaternion::identity(), parent);
  }
  bool hitBiped = false;
  if (engine::GameObject* other = collision.gameObject.Get();
      other && other->layer() == Globals::BIPED_LAYER) {
    if (Biped* biped = other->GetComponent<Biped>()) biped->Die();
    // Decided by the layer alone, so an object on the biped layer without a Biped component also
    // keeps the shot from sticking.
    hitBiped = true;
  }
  if (_impactAction == ImpactAction::Destroy) {
    engine::Object::Destroy(gameObject());
    return;
  }
  // A shot that is not destroyed does not stick to a biped. It stays in the simulation and can
  // still hit something else.
  if (hitBiped) return;
  _stuck = true;
  if (engine::Rigidbody2D* rb = _rigidbody.Get()) {
    rb->SetVelocity({0, 0});
    rb->SetAngularVelocity(0);
    rb->SetConstraints(engine::RigidbodyConstraints2D::FreezeAll);
    rb->SetSimulated(false);
  }
  const float turn =
      engine::Random::Range(_impactStickRotationRange.x, _impactStickRotationRange.y);
  // Turning about the impact point rather than the shot's centre keeps the point of contact in
  // place while the angle varies.
  transform()->RotateAround({point.x, point.y, 0.0f}, {0, 0, 1}, turn);
}

}  // namespace game
