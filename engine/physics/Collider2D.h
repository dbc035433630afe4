#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/LocalGeometry.h"

namespace engine {

class Rigidbody2D;

/// Surface values of a collider (authored as the "material" record).
struct PhysicsMaterial2D {
  float friction = 0.4f;
  float bounciness = 0.0f;  ///< 0 = no bounce, 1 = keeps its speed
  void Reflect(FieldVisitor& v);
  bool operator==(const PhysicsMaterial2D&) const = default;
};

/// Base of the 2D colliders. A collider belongs to the nearest active Rigidbody2D on its
/// object or a parent; without one it is static and follows its transform. The transform's
/// scale applies to its shapes. Shapes are made lazily, before the next physics step or query.
/// The collider holds its authored fields; the physics world keeps its shapes and bodies.
class Collider2D : public Component {
  QT_COMPONENT(Collider2D, Component)

 public:
  Collider2D() = default;
  /// Copies the authored fields only; the copy makes its own shapes.
  Collider2D(const Collider2D& o);
  ~Collider2D() override;

  void Reflect(FieldVisitor& v) override;

  bool isTrigger() const { return _isTrigger; }
  void SetIsTrigger(bool trigger);
  /// Shift of the shapes in the object's local space (before its scale).
  Vector2 offset() const { return _offset; }
  void SetOffset(Vector2 offset);
  const PhysicsMaterial2D& material() const { return _material; }
  void SetMaterial(const PhysicsMaterial2D& material);

  /// World box around the shapes; zero size at the object's position when there are none.
  Bounds bounds() const;
  /// The rigid body the shapes move with, or null for a static collider.
  Rigidbody2D* attachedRigidbody() const;
  /// Number of physics shapes the collider is made of now (0 when inactive or degenerate).
  int shapeCount() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnLayerChanged() override;

  /// The collider's shapes in its object's local space, offset applied (the physics world asks
  /// when the shapes changed).
  virtual void BuildLocalGeometry(LocalGeometry& out) = 0;

 protected:
  /// A shape field changed: the shapes are rebuilt before the next step or query.
  void ShapeChanged();

 private:
  bool _isTrigger = false;
  Vector2 _offset{0, 0};
  PhysicsMaterial2D _material;
};

}  // namespace engine
