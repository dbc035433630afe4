/*
 * Draws a texture as a single quad over the element's rectangle, using the rectangle from the last
 * canvas update.
 */
#include "engine/ui/RawImage.h"

namespace engine {

QT_DEFINE_COMPONENT(RawImage)

void RawImage::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("texture", _texture);
}

void RawImage::SetTexture(std::shared_ptr<Texture> t, std::string path) {
  SetVerticesDirty();
  _texture = AssetRef<Texture>(std::move(t), std::move(path));
}

void RawImage::OnPopulateMesh(std::vector<Vertex2D>& vertices, std::vector<int>& indices) const {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  // uvRect counts from the bottom; vertex uv counts from the top.
  Vector2 uvMin{_uvRect.xMin(), 1.0f - _uvRect.yMax()};
  // A uvRect with y from 0 to 0.25, the bottom quarter, gives vertex v from 0.75 to 1.
  Vector2 uvMax{_uvRect.xMax(), 1.0f - _uvRect.yMin()};
  AddQuad(vertices, indices, rt->cachedRect(), uvMin, uvMax, drawColor());
}

}  // namespace engine
