#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

/// A circle; under a non-uniform scale its radius follows the larger axis.
class CircleCollider2D : public Collider2D {
  QT_COMPONENT(CircleCollider2D, Collider2D)

 public:
  CircleCollider2D() = default;
  CircleCollider2D(const CircleCollider2D& o) = default;

  void Reflect(FieldVisitor& v) override;

  /// Local units (before the transform's scale).
  float radius() const { return _radius; }
  void SetRadius(float radius);

 protected:
  void BuildLocalGeometry(LocalGeometry& out) override;

 private:
  float _radius = 0.5f;
};

}  // namespace engine
