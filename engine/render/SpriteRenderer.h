#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

/// Draws a sprite at its object's transform: the sprite's pivot sits on the object's position,
/// one texture pixel measures 1 / pixelsPerUnit world units, a negative scale (or flipX/flipY)
/// mirrors it, and `color` tints it.
class SpriteRenderer : public Renderer {
  QT_COMPONENT(SpriteRenderer, Renderer)

 public:
  void Reflect(FieldVisitor& v) override;

  Sprite* sprite() const { return _sprite.get(); }
  const AssetRef<Sprite>& spriteRef() const { return _sprite; }
  void SetSprite(std::shared_ptr<Sprite> s) { _sprite = AssetRef<Sprite>(std::move(s)); }
  Color color() const { return _color; }
  void SetColor(Color c) { _color = c; }
  bool flipX() const { return _flipX; }
  void SetFlipX(bool f) { _flipX = f; }
  bool flipY() const { return _flipY; }
  void SetFlipY(bool f) { _flipY = f; }

  Bounds bounds() const override;
  void Draw(RenderBatch& batch) const override;
  bool DescribeLook(uint64_t& hash) const override;

 private:
  void Corners(const LocalToWorld2D& m, Vector2 out[4]) const;
  Bounds ComputeBounds() const;
  AssetRef<Sprite> _sprite;
  Color _color = Color::white();
  bool _flipX = false, _flipY = false;
  // The box of the last bounds(), kept while the pose, sprite and flips stay (walls and
  // props stand still).
  struct BoundsKey {
    uint64_t pose = 0;
    const Sprite* sprite = nullptr;
    bool flipX = false, flipY = false;
    bool operator==(const BoundsKey&) const = default;
  };
  mutable BoundsKey _boundsKey;
  mutable Bounds _bounds;
  mutable bool _boundsKept = false;
};

}  // namespace engine
