/*
 * Turns a sprite, its flips and the object's transform into four world corners, which serve both
 * the bounds and the drawn quad. The bounds are kept under a key of pose, sprite and flips, while
 * Draw works out its corners on every call. The look hash covers sprite, texture, colour and flips
 * but not the pose.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/RenderBatch.h"

namespace engine {

QT_DEFINE_COMPONENT(SpriteRenderer)

void SpriteRenderer::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("sprite", _sprite);
  QT_FIELD_AS("color", _color);
  QT_FIELD_AS("flipX", _flipX);
  QT_FIELD_AS("flipY", _flipY);
}

void SpriteRenderer::Corners(const LocalToWorld2D& m, Vector2 out[4]) const {
  Rect r = _sprite->localBounds();
  // Flipping mirrors about the pivot, as a negative scale would.
  float x0 = r.xMin(), x1 = r.xMax(), y0 = r.yMin(), y1 = r.yMax();
  // Both ends are negated and exchanged, so x0 stays the smaller: a box from -1 to 3 becomes -3 to
  // 1.
  if (_flipX) {
    x0 = -r.xMax();
    x1 = -r.xMin();
  }
  if (_flipY) {
    y0 = -r.yMax();
    y1 = -r.yMin();
  }
  out[0] = m.Apply(x0, y0);
  out[1] = m.Apply(x1, y0);
  out[2] = m.Apply(x1, y1);
  out[3] = m.Apply(x0, y1);
}

Bounds SpriteRenderer::bounds() const {
  BoundsKey key{transform()->version(), _sprite.get(), _flipX, _flipY};
  if (_boundsKept && key == _boundsKey) return _bounds;
  _boundsKey = key;
  _boundsKept = true;
  return _bounds = ComputeBounds();
}

Bounds SpriteRenderer::ComputeBounds() const {
  // The map's origin is the position (one walk up the parents instead of two).
  const LocalToWorld2D& m = LocalToWorld2D::Of(*transform());
  Vector3 p{m.origin.x, m.origin.y, m.z};
  Bounds b(p, {0, 0, 0});
  if (!_sprite) return b;
  Vector2 c[4];
  Corners(m, c);
  // A rotated sprite can have its extremes at any corner, so all four are compared.
  Vector2 mn = c[0], mx = c[0];
  for (int i = 1; i < 4; ++i) {
    mn = {std::min(mn.x, c[i].x), std::min(mn.y, c[i].y)};
    mx = {std::max(mx.x, c[i].x), std::max(mx.y, c[i].y)};
  }
  b.SetMinMax({mn.x, mn.y, p.z}, {mx.x, mx.y, p.z});
  return b;
}

void SpriteRenderer::Draw(RenderBatch& batch) const {
  if (!_sprite || _color.a <= 0.0f) return;
  Vector2 c[4];
  Corners(LocalToWorld2D::Of(*transform()), c);
  Vector2 uv0 = _sprite->uvMin(), uv1 = _sprite->uvMax();
  // Corners only moves the box and keeps its corner order, so swapping u is what mirrors the
  // picture; with a centred pivot the box does not move at all.
  if (_flipX) std::swap(uv0.x, uv1.x);
  if (_flipY) std::swap(uv0.y, uv1.y);
  batch.AddQuad(c, _color, uv0, uv1, _sprite->texture().get());
}

}  // namespace engine

namespace engine {

bool SpriteRenderer::DescribeLook(uint64_t& hash) const {
  const Sprite* sprite = _sprite.get();
  const Texture* tex = sprite ? sprite->texture().get() : nullptr;
  Hash(hash, sprite);
  Hash(hash, tex);
  // New pixels or another filter leave both addresses as they were, so the revision has to tell
  // them apart.
  Hash(hash, tex ? tex->revision() : 0);
  Hash(hash, _color);
  Hash(hash, _flipX);
  Hash(hash, _flipY);
  return true;
}

}  // namespace engine
