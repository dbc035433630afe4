/*
 * Builds the mesh for a sprite or a plain coloured quad in the element's rectangle. OnPopulateMesh
 * picks one of three forms: a flat quad when there is no sprite texture, one textured quad, or a
 * grid of nine cells cut at the sprite's border. mainTexture supplies the texture that goes with
 * it, and SetSprite marks the mesh as outdated.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {

QT_DEFINE_COMPONENT(Image)

void Image::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("sprite", _sprite);
  QT_FIELD_AS("imageType", _type);  // "type" names the component in files
  QT_FIELD_AS("preserveAspect", _preserveAspect);
  QT_FIELD_AS("fillCenter", _fillCenter);
  QT_FIELD_AS("pixelsPerUnitMultiplier", _pixelsPerUnitMultiplier);
}

void Image::SetSprite(std::shared_ptr<Sprite> s, std::string path) {
  _sprite = AssetRef<Sprite>(std::move(s), std::move(path));
  // The cached mesh's key holds the texture but not the sprite, so a swap between two sprites on
  // one texture shows only through the revision.
  SetVerticesDirty();
}

const Texture* Image::mainTexture() const {
  return _sprite ? _sprite->texture().get() : nullptr;
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !_sprite) return;
  // A multiplier of zero or less counts as 1, which keeps the division valid. A sprite 64 pixels
  // wide with a multiplier of 2 becomes 32 units wide.
  float m = _pixelsPerUnitMultiplier > 0 ? _pixelsPerUnitMultiplier : 1.0f;
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, _sprite->rect().width / m);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, _sprite->rect().height / m);
}

void Image::OnPopulateMesh(std::vector<Vertex2D>& vertices, std::vector<int>& indices) const {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->cachedRect();
  Color c = drawColor();
  if (!_sprite || !_sprite->texture()) {
    AddQuad(vertices, indices, r, {0, 0}, {1, 1}, c);
    return;
  }
  Vector2 uv0 = _sprite->uvMin(), uv1 = _sprite->uvMax();
  const SpriteBorder& b = _sprite->border();
  // A sliced image whose sprite has no border also takes this path, and so obeys _preserveAspect.
  if (_type == Type::Simple || b.IsZero()) {
    if (_preserveAspect && _sprite->rect().height > 0 && r.height != 0) {
      float aspect = _sprite->rect().width / _sprite->rect().height;
      Vector2 c0 = r.center();
      float w = r.width, h = r.height;
      // Shrinks the side that is too long and keeps the centre. A 100x50 sprite (aspect 2) in a
      // 300x100 rectangle has 3 > 2, so the width becomes 200 with 50 left free on each side.
      if (w / h > aspect)
        w = h * aspect;
      else
        h = w / aspect;
      r = Rect(c0.x - w * 0.5f, c0.y - h * 0.5f, w, h);
    }
    AddQuad(vertices, indices, r, uv0, uv1, c);
    return;
  }

  // Nine slices: columns at the border lines, shrunk together when the rectangle is smaller
  // than the two borders.
  float m = _pixelsPerUnitMultiplier > 0 ? _pixelsPerUnitMultiplier : 1.0f;
  float bl = b.left / m, br = b.right / m, bb = b.bottom / m, bt = b.top / m;
  float w = std::fabs(r.width), h = std::fabs(r.height);
  // With borders 30 and 10 in a width of 20, k is 0.5, so they become 15 and 5 and the middle
  // column has no width.
  if (bl + br > w && bl + br > 0) {
    float k = w / (bl + br);
    bl *= k;
    br *= k;
  }
  if (bb + bt > h && bb + bt > 0) {
    float k = h / (bb + bt);
    bb *= k;
    bt *= k;
  }
  // Positions use the scaled borders, but texture coordinates use the unscaled ones in texels, so
  // a shrunken corner still shows its whole part of the sprite.
  const Texture* tex = _sprite->texture().get();
  float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  float xs[4] = {r.xMin(), r.xMin() + bl, r.xMax() - br, r.xMax()};
  float ys[4] = {r.yMin(), r.yMin() + bb, r.yMax() - bt, r.yMax()};
  // v grows downwards in the texture, so the bottom row of the rect takes uv1.y.
  float us[4] = {uv0.x, uv0.x + b.left / tw, uv1.x - b.right / tw, uv1.x};
  float vs[4] = {uv1.y, uv1.y - b.bottom / th, uv0.y + b.top / th, uv0.y};
  // Indices count from the vertices already in the list, so the grid can follow earlier geometry.
  int base = static_cast<int>(vertices.size());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) vertices.push_back({{xs[x], ys[y]}, c, {us[x], vs[y]}});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      if (x == 1 && y == 1 && !_fillCenter) continue;
      // Each row has four vertices, so the cell at x 1, y 0 uses 1, 2, 6 and 5 past base, as
      // triangles 1-5-6 and 1-6-2.
      int i0 = base + y * 4 + x, i1 = i0 + 1, i2 = i0 + 5, i3 = i0 + 4;
      for (int i : {i0, i3, i2, i0, i2, i1}) indices.push_back(i);
    }
}

}  // namespace engine
