/*
 * Keeps a collider's authored fields and passes their changes on to the PhysicsWorld that holds
 * it. Enabling adds the collider to its scene's world, and disabling or destroying removes it.
 * While no world holds it, setters just store their value and queries return empty answers.
 */
#include "engine/physics/Collider2D.h"

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

QT_DEFINE_COMPONENT(Collider2D)

void PhysicsMaterial2D::Reflect(FieldVisitor& v) {
  QT_FIELD(friction);
  QT_FIELD(bounciness);
}

Collider2D::Collider2D(const Collider2D& o)
    : Component(o), _isTrigger(o._isTrigger), _offset(o._offset), _material(o._material) {}

Collider2D::~Collider2D() {
  // Passes false, unlike OnDisable: by now the derived part is gone, so BuildLocalGeometry can no
  // longer be called on this object.
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this)) w->RemoveCollider(*this, false);
}

void Collider2D::Reflect(FieldVisitor& v) {
  QT_FIELD_AS("isTrigger", _isTrigger);
  QT_FIELD_AS("offset", _offset);
  QT_FIELD_AS("material", _material);
  if (v.IsLoading()) ShapeChanged();
}

void Collider2D::SetIsTrigger(bool trigger) {
  if (trigger == _isTrigger) return;
  _isTrigger = trigger;
  // A pair cannot turn from touching into overlapping: end the collider's pairs and start over.
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this)) {
    // Taken before the removal, because afterwards this object may no longer exist and its members
    // must not be read.
    ObjectId self = GetInstanceID();
    w->RemoveCollider(*this, true);
    if (!Object::Resolve(self)) return;  // an exit handler destroyed it
    // A handler may also have disabled the collider, asked for its destruction or put it back into
    // a world already.
    if (isActiveAndEnabled() && !IsDestroyRequested() && !PhysicsWorld::Holding(*this))
      w->AddCollider(*this);
  }
}

void Collider2D::SetOffset(Vector2 offset) {
  if (offset == _offset) return;
  _offset = offset;
  ShapeChanged();
}

void Collider2D::SetMaterial(const PhysicsMaterial2D& material) {
  if (material == _material) return;
  _material = material;
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this)) w->ColliderChanged(*this, true);
}

void Collider2D::ShapeChanged() {
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this)) w->ColliderChanged(*this);
}

Bounds Collider2D::bounds() const {
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this)) return w->ColliderBounds(*this);
  // Tolerates a collider without a transform by giving an empty box at the origin.
  Vector3 p = transform() ? transform()->position() : Vector3{};
  return Bounds(p, Vector3{});
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  PhysicsWorld* w = PhysicsWorld::Holding(*this);
  return w ? w->AttachedRigidbody(*this) : nullptr;
}

int Collider2D::shapeCount() const {
  PhysicsWorld* w = PhysicsWorld::Holding(*this);
  return w ? w->ShapeCount(*this) : 0;
}

void Collider2D::OnEnable() {
  // Adding a collider twice is prevented here; without a scene there is no world to join.
  if (!scene() || PhysicsWorld::Holding(*this)) return;
  scene()->System<PhysicsWorld>().AddCollider(*this);
}

void Collider2D::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this)) w->RemoveCollider(*this, true);
}

void Collider2D::OnLayerChanged() {
  if (PhysicsWorld* w = PhysicsWorld::Holding(*this)) w->ColliderLayerChanged(*this);
}

}  // namespace engine
