#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

QT_DEFINE_COMPONENT(Rigidbody2D)

Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : Component(o),
      _bodyType(o._bodyType),
      _mass(o._mass),
      _drag(o._drag),
      _angularDrag(o._angularDrag),
      _gravityScale(o._gravityScale),
      _constraints(o._constraints),
      _simulated(o._simulated),
      _collisionDetection(o._collisionDetection) {}

Rigidbody2D::~Rigidbody2D() {
  if (_world) _world->RemoveBody(this);
}

void Rigidbody2D::Reflect(FieldVisitor& v) {
  QT_FIELD_AS("bodyType", _bodyType);
  QT_FIELD_AS("mass", _mass);
  QT_FIELD_AS("drag", _drag);
  QT_FIELD_AS("angularDrag", _angularDrag);
  QT_FIELD_AS("gravityScale", _gravityScale);
  QT_FIELD_AS("constraints", _constraints);
  QT_FIELD_AS("simulated", _simulated);
  QT_FIELD_AS("collisionDetection", _collisionDetection);
  if (v.IsLoading() && _world) _world->BodyChanged(this);
}

bool Rigidbody2D::RefuseNonFinite(const char* what, float x, float y) const {
  if (std::isfinite(x) && std::isfinite(y)) return false;
  std::string who = gameObject() ? gameObject()->Path() : name();
  Log::Warning("physics", who + ": refused non-finite " + what + " (" + std::to_string(x) + ", " +
                              std::to_string(y) + ")");
  return true;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (type == _bodyType) return;
  _bodyType = type;
  if (_world) _world->BodyChanged(this);
}

void Rigidbody2D::SetMass(float mass) {
  if (!(mass > 0.0f) || !std::isfinite(mass)) {
    Log::Warning("physics", (gameObject() ? gameObject()->Path() : name()) + ": refused mass " +
                                std::to_string(mass) + " (must be positive)");
    return;
  }
  _mass = mass;
  if (_world) _world->BodyChanged(this);
}

void Rigidbody2D::SetDrag(float drag) {
  _drag = drag;
  if (_body) _body->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
  _angularDrag = drag;
  if (_body) _body->SetAngularDamping(drag);
}

void Rigidbody2D::SetGravityScale(float scale) {
  _gravityScale = scale;
  if (_body) _body->SetGravityScale(scale);
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
  if (constraints == _constraints) return;
  _constraints = constraints;
  if (_world) _world->BodyChanged(this);
}

void Rigidbody2D::SetSimulated(bool simulated) {
  if (simulated == _simulated) return;
  _simulated = simulated;
  if (_world) _world->BodyChanged(this);
}

void Rigidbody2D::SetCollisionDetection(CollisionDetectionMode2D mode) {
  _collisionDetection = mode;
  if (_body) _body->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

Vector2 Rigidbody2D::velocity() const {
  if (!_body) return _velocity;
  b2Vec2 v = _body->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  if (RefuseNonFinite("velocity", v.x, v.y)) return;
  _velocity = v;
  if (_body) _body->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
  if (!_body) return _angularVelocityDeg;
  return _body->GetAngularVelocity() * Mathf::Rad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degPerSec) {
  if (RefuseNonFinite("angular velocity", degPerSec, 0.0f)) return;
  _angularVelocityDeg = degPerSec;
  if (_body) _body->SetAngularVelocity(degPerSec * Mathf::Deg2Rad);
}

Vector2 Rigidbody2D::position() const {
  if (_body) {
    b2Vec2 p = _body->GetPosition();
    return {p.x, p.y};
  }
  return transform() ? transform()->position().xy() : Vector2{};
}

float Rigidbody2D::rotation() const {
  if (_body) return _body->GetAngle() * Mathf::Rad2Deg;
  return transform() ? transform()->rotation().RollDegrees() : 0.0f;
}

void Rigidbody2D::OnEnable() {
  if (_world || !scene()) return;
  scene()->System<PhysicsWorld>().AddBody(this);
}

void Rigidbody2D::OnDisable() {
  if (_world) _world->RemoveBody(this);
}

}  // namespace engine
