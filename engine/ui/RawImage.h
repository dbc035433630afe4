#pragma once

#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// Draws a texture (or part of it) over its rectangle.
class RawImage : public Graphic {
  QT_COMPONENT(RawImage, Graphic)

 public:
  void Reflect(FieldVisitor& v) override;

  Texture* texture() const { return _texture.get(); }
  void SetTexture(std::shared_ptr<Texture> t, std::string path = {});
  /// The part of the texture shown, in 0..1 with (0,0) its bottom-left.
  Rect uvRect() const { return _uvRect; }
  void SetUVRect(Rect r) {
    _uvRect = r;
    SetVerticesDirty();
  }

 protected:
  void OnPopulateMesh(std::vector<Vertex2D>& vertices, std::vector<int>& indices) const override;
  const Texture* mainTexture() const override { return _texture.get(); }

 private:
  AssetRef<Texture> _texture;
  Rect _uvRect{0, 0, 1, 1};
};

}  // namespace engine
