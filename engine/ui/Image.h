#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// Draws a sprite (or a plain colour without one) over its rectangle, whole or nine-sliced by
/// the sprite's border so that corners keep their size while the middle stretches. In a file
/// the slicing is "imageType": "Simple" | "Sliced".
class Image : public Graphic {
  QT_COMPONENT(Image, Graphic)

 public:
  enum class Type { Simple = 0, Sliced = 1 };

  void Reflect(FieldVisitor& v) override;

  Sprite* sprite() const { return _sprite.get(); }
  void SetSprite(std::shared_ptr<Sprite> s, std::string path = {});
  Type type() const { return _type; }
  void SetType(Type t) {
    _type = t;
    SetVerticesDirty();
  }
  bool preserveAspect() const { return _preserveAspect; }
  void SetPreserveAspect(bool on) {
    _preserveAspect = on;
    SetVerticesDirty();
  }
  /// Sprite pixels per canvas unit for sliced borders and the native size.
  float pixelsPerUnitMultiplier() const { return _pixelsPerUnitMultiplier; }
  void SetPixelsPerUnitMultiplier(float m) {
    _pixelsPerUnitMultiplier = m;
    SetVerticesDirty();
  }
  /// Sizes the element to the sprite's rectangle.
  void SetNativeSize();

 protected:
  void OnPopulateMesh(std::vector<Vertex2D>& vertices, std::vector<int>& indices) const override;
  const Texture* mainTexture() const override;

 private:
  AssetRef<Sprite> _sprite;
  Type _type = Type::Simple;
  bool _preserveAspect = false;
  bool _fillCenter = true;
  float _pixelsPerUnitMultiplier = 1.0f;
};

}  // namespace engine

QT_ENUM_NAMES(engine::Image::Type, "Simple", "Sliced")
