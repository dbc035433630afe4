/*
 * Supplies one circle, centred on the collider's offset, as local geometry and asks for a rebuild
 * when the radius changes.
 */
#include "engine/physics/CircleCollider2D.h"

#include <cmath>
#include <string>

namespace engine {

QT_DEFINE_COMPONENT(CircleCollider2D)

void CircleCollider2D::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("radius", _radius);
  if (v.IsLoading()) ShapeChanged();
}

void CircleCollider2D::SetRadius(float radius) {
  if (radius == _radius) return;
  _radius = radius;
  ShapeChanged();
}

void CircleCollider2D::BuildLocalGeometry(LocalGeometry& out) {
  Vector2 o = offset();
  // Zero, negative and NaN radii all fail the negated comparison; unlike a box's size, the sign is
  // not dropped.
  if (!(_radius > 0.0f) || !std::isfinite(_radius) || !std::isfinite(o.x) || !std::isfinite(o.y)) {
    out.problem = "circle of radius " + std::to_string(_radius) + " has no area";
    return;
  }
  out.circles.push_back({o.x, o.y, _radius});
}

}  // namespace engine
