/*
 * Turns a size and offset into one four-cornered polygon in local space, and reports a new size
 * through ShapeChanged so that the shapes are rebuilt.
 */
#include "engine/physics/BoxCollider2D.h"

#include <cmath>
#include <string>

namespace engine {

QT_DEFINE_COMPONENT(BoxCollider2D)

void BoxCollider2D::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("size", _size);
  if (v.IsLoading()) ShapeChanged();
}

void BoxCollider2D::SetSize(Vector2 size) {
  if (size == _size) return;
  _size = size;
  ShapeChanged();
}

void BoxCollider2D::BuildLocalGeometry(LocalGeometry& out) {
  float hx = std::fabs(_size.x) * 0.5f, hy = std::fabs(_size.y) * 0.5f;
  Vector2 o = offset();
  // The negated comparisons also catch NaN. A negative size is fine, since (-2, 4) gives half
  // extents 1 and 2.
  if (!(hx > 0.0f) || !(hy > 0.0f) || !std::isfinite(hx) || !std::isfinite(hy) ||
      !std::isfinite(o.x) || !std::isfinite(o.y)) {
    out.problem = "box of size (" + std::to_string(_size.x) + ", " + std::to_string(_size.y) +
                  ") has no area";
    return;
  }
  out.points.insert(
      out.points.end(),
      {{o.x - hx, o.y - hy}, {o.x + hx, o.y - hy}, {o.x + hx, o.y + hy}, {o.x - hx, o.y + hy}});
  // An exclusive end index into the shared point list, so it must follow the insert.
  out.polygonEnds.push_back(static_cast<uint32_t>(out.points.size()));
}

}  // namespace engine
