/*
 * Connects a body's authored settings with the physics world that simulates it. The setters here
 * store the value and then tell the world holding the component, if there is one; the motion
 * getters ask that world first and fall back to the stored velocity or the transform. Enabling
 * joins the scene's world, while disabling and destruction leave whichever world holds the body,
 * which may be another one.
 */
#include "engine/physics/Rigidbody2D.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

QT_DEFINE_COMPONENT(Rigidbody2D)

namespace {

/// Tells the world holding the body, if any.
void Changed(const Rigidbody2D& rb, PhysicsWorld::BodyChange change) {
  // With no holder the new value only rests in its field, until OnEnable() hands the component to
  // a world.
  if (PhysicsWorld* w = PhysicsWorld::Holding(rb)) w->BodyChanged(rb, change);
}

}  // namespace

// Both velocity fields are left out and keep their zero defaults, so a copy of a moving body
// starts at rest.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : Component(o),
      _bodyType(o._bodyType),
      _mass(o._mass),
      _drag(o._drag),
      _angularDrag(o._angularDrag),
      _gravityScale(o._gravityScale),
      _constraints(o._constraints),
      _simulated(o._simulated),
      _collisionDetection(o._collisionDetection),
      _interpolation(o._interpolation) {}

Rigidbody2D::~Rigidbody2D() {
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this)) w->RemoveBody(*this);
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
  QT_FIELD_AS("interpolation", _interpolation);
  // Loading writes the fields directly, past the setters, so one Settings change is sent here for
  // all of them.
  if (v.IsLoading()) Changed(*this, PhysicsWorld::BodyChange::Settings);
}

// True means refused: the caller must return before storing anything. A single value is checked by
// passing 0 as `y`.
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
  Changed(*this, PhysicsWorld::BodyChange::Settings);
}

void Rigidbody2D::SetMass(float mass) {
  // NaN fails every comparison, so the negated test refuses it along with zero and negative
  // masses; isfinite() is left to catch infinity. The old mass stays.
  if (!(mass > 0.0f) || !std::isfinite(mass)) {
    Log::Warning("physics", (gameObject() ? gameObject()->Path() : name()) + ": refused mass " +
                                std::to_string(mass) + " (must be positive)");
    return;
  }
  _mass = mass;
  Changed(*this, PhysicsWorld::BodyChange::Settings);
}

void Rigidbody2D::SetDrag(float drag) {
  _drag = drag;
  Changed(*this, PhysicsWorld::BodyChange::Drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
  _angularDrag = drag;
  Changed(*this, PhysicsWorld::BodyChange::AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale) {
  _gravityScale = scale;
  Changed(*this, PhysicsWorld::BodyChange::GravityScale);
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
  if (constraints == _constraints) return;
  _constraints = constraints;
  Changed(*this, PhysicsWorld::BodyChange::Settings);
}

void Rigidbody2D::SetSimulated(bool simulated) {
  if (simulated == _simulated) return;
  _simulated = simulated;
  Changed(*this, PhysicsWorld::BodyChange::Settings);
}

void Rigidbody2D::SetCollisionDetection(CollisionDetectionMode2D mode) {
  _collisionDetection = mode;
  Changed(*this, PhysicsWorld::BodyChange::CollisionDetection);
}

Vector2 Rigidbody2D::velocity() const {
  Vector2 v;
  float w;
  // Velocity() writes nothing when it returns false, so `v` may be read only after a true result.
  if (PhysicsWorld* world = PhysicsWorld::Holding(*this); world && world->Velocity(*this, v, w))
    return v;
  return _velocity;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  if (RefuseNonFinite("velocity", v.x, v.y)) return;
  // Stored even without a holder, so a velocity set before the body joins a world is not lost.
  _velocity = v;
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this)) w->SetVelocity(*this, v);
}

float Rigidbody2D::angularVelocity() const {
  Vector2 v;
  float w;
  if (PhysicsWorld* world = PhysicsWorld::Holding(*this); world && world->Velocity(*this, v, w))
    return w;
  return _angularVelocityDeg;
}

void Rigidbody2D::SetAngularVelocity(float degPerSec) {
  if (RefuseNonFinite("angular velocity", degPerSec, 0.0f)) return;
  _angularVelocityDeg = degPerSec;
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this)) w->SetAngularVelocity(*this, degPerSec);
}

Vector2 Rigidbody2D::drawnPosition() const {
  Vector2 p;
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this); w && w->DrawnPosition(*this, p)) return p;
  return transform() ? transform()->position().xy() : Vector2{};
}

Vector2 Rigidbody2D::position() const {
  Vector2 p;
  float a;
  // During drawing, an interpolating body's transform holds the blended pose, so the world's exact
  // one is preferred. With neither a pose nor a transform the result is zero.
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this); w && w->Pose(*this, p, a)) return p;
  return transform() ? transform()->position().xy() : Vector2{};
}

float Rigidbody2D::rotation() const {
  Vector2 p;
  float a;
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this); w && w->Pose(*this, p, a)) return a;
  return transform() ? transform()->rotation().RollDegrees() : 0.0f;
}

void Rigidbody2D::OnEnable() {
  // An object moved to another scene can still be held by its former world; adding it here as well
  // would put one component in two worlds.
  if (!scene() || PhysicsWorld::Holding(*this)) return;
  scene()->System<PhysicsWorld>().AddBody(*this);
}

void Rigidbody2D::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this)) w->RemoveBody(*this);
}

}  // namespace engine
