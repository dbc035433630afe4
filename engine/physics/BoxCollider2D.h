#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

/// An axis-aligned box in its object's local space.
class BoxCollider2D : public Collider2D {
  QT_COMPONENT(BoxCollider2D, Collider2D)

 public:
  BoxCollider2D() = default;
  BoxCollider2D(const BoxCollider2D& o) = default;

  void Reflect(FieldVisitor& v) override;

  /// Width and height in local units (before the transform's scale).
  Vector2 size() const { return _size; }
  void SetSize(Vector2 size);

 protected:
  void BuildLocalGeometry(LocalGeometry& out) override;

 private:
  Vector2 _size{1, 1};
};

}  // namespace engine
