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
  if (_world) _world->RemoveCollider(this, false);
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
  if (PhysicsWorld* w = _world) {
    ObjectId self = GetInstanceID();
    w->RemoveCollider(this, true);
    if (!Object::Resolve(self)) return;  // an exit handler destroyed it
    if (isActiveAndEnabled() && !IsDestroyRequested() && !_world) w->AddCollider(this);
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
  _recreateFixtures = true;  // contacts mix friction when they begin
  ShapeChanged();
}

void Collider2D::ShapeChanged() {
  _geometryDirty = true;
  if (_world) _world->ColliderChanged(this);
}

const Collider2D::LocalGeometry& Collider2D::Geometry() {
  if (_geometryDirty) {
    _geometry.Clear();
    BuildLocalGeometry(_geometry);
    _geometryDirty = false;
  }
  return _geometry;
}

Bounds Collider2D::bounds() const {
  if (_world) return _world->ColliderBounds(this);
  Vector3 p = transform() ? transform()->position() : Vector3{};
  return Bounds(p, Vector3{});
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (_world) _world->BuildPending();
  return _attachedTo;
}

int Collider2D::shapeCount() const {
  if (_world) _world->BuildPending();
  return static_cast<int>(_fixtures.size());
}

void Collider2D::OnEnable() {
  if (_world || !scene()) return;
  scene()->System<PhysicsWorld>().AddCollider(this);
}

void Collider2D::OnDisable() {
  if (_world) _world->RemoveCollider(this, true);
}

void Collider2D::OnLayerChanged() {
  if (_world) _world->ColliderLayerChanged(this);
}

}  // namespace engine
