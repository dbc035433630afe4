/*
 * Describes a rectangle of a texture together with its pivot and scale, and derives from them the
 * texture coordinates and the local box. The rectangle is in pixels from the bottom-left.
 */
#include "engine/render/Sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, SpriteBorder border) {
  auto s = std::make_shared<Sprite>();
  s->_texture = std::move(texture);
  s->_rect = rect;
  s->_pivot = pivot;
  // Zero, negative and NaN values all fail this test and get the default.
  s->_pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : DEFAULT_PIXELS_PER_UNIT;
  s->_border = border;
  if (s->_texture) s->_name = s->_texture->name();
  return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
  Rect r;
  if (texture)
    r = Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  // The size was read above, before the texture is moved away here.
  return Create(std::move(texture), r, {0.5f, 0.5f}, pixelsPerUnit);
}

Vector2 Sprite::uvMin() const {
  if (!_texture || _texture->width() == 0 || _texture->height() == 0) return {0, 0};
  float tw = static_cast<float>(_texture->width()), th = static_cast<float>(_texture->height());
  // The rect counts rows from the bottom; uv counts them from the top.
  return {_rect.x / tw, (th - _rect.yMax()) / th};
}

Vector2 Sprite::uvMax() const {
  if (!_texture || _texture->width() == 0 || _texture->height() == 0) return {1, 1};
  float tw = static_cast<float>(_texture->width()), th = static_cast<float>(_texture->height());
  return {_rect.xMax() / tw, (th - _rect.y) / th};
}

Rect Sprite::localBounds() const {
  Vector2 size = worldSize();
  // The pivot is a fraction of the size and becomes the origin: size (2, 1) with pivot (0.5, 0)
  // spans x -1 to 1 and y 0 to 1.
  return Rect(-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y);
}

}  // namespace engine
