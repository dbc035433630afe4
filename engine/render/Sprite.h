#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

/// Nine-slice border of a sprite in texture pixels.
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  constexpr bool operator==(const SpriteBorder&) const = default;
  constexpr bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

/// A rectangle of a texture with a pivot and a scale (pixels per world unit).
/// Asset kind "sprite": a PNG path under assets/; an optional sidecar "<png>.json"
/// {"pixelsPerUnit": 64, "pivot": [0.5, 0.5], "border": [l, b, r, t], "rect": [x, y, w, h],
/// "filter": "Bilinear" | "Point"} overrides the defaults (whole image, centre pivot, 64).
class Sprite {
 public:
  static constexpr const char* AssetKind = "sprite";
  static constexpr float DEFAULT_PIXELS_PER_UNIT = 64.0f;

  Sprite() = default;
  /// `rect` in texture pixels with its origin at the texture's BOTTOM-left (y up); pivot in
  /// 0..1 of the rect from its bottom-left.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                        Vector2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT,
                                        SpriteBorder border = {});
  /// The whole texture, centre pivot.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture,
                                        float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);

  const std::shared_ptr<Texture>& texture() const { return _texture; }
  const Rect& rect() const { return _rect; }
  Vector2 pivot() const { return _pivot; }
  float pixelsPerUnit() const { return _pixelsPerUnit; }
  const SpriteBorder& border() const { return _border; }
  const std::string& name() const { return _name; }
  void SetName(std::string n) { _name = std::move(n); }

  /// Texture coordinates (0..1, v down as backends sample) of the rect's corners.
  Vector2 uvMin() const;  ///< top-left of the rect in uv
  Vector2 uvMax() const;  ///< bottom-right of the rect in uv
  /// Size in world units (rect size / pixels per unit).
  Vector2 worldSize() const { return _rect.size() / _pixelsPerUnit; }
  /// Local-space box of the sprite drawn at scale 1 (the pivot at the origin).
  Rect localBounds() const;

 private:
  std::shared_ptr<Texture> _texture;
  Rect _rect;
  Vector2 _pivot{0.5f, 0.5f};
  float _pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT;
  SpriteBorder _border;
  std::string _name;
};

}  // namespace engine
