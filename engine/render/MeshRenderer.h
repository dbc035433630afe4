#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshFilter;

/// Draws the mesh of the MeshFilter on the same object, coloured by the material's "_Color"
/// (times the mesh's vertex colours when it has them) and textured by its main texture.
class MeshRenderer : public Renderer {
  QT_COMPONENT(MeshRenderer, Renderer)

 public:
  MeshRenderer() = default;
  /// A copy shares the original's current material until it asks for its own.
  MeshRenderer(const MeshRenderer& o) : Renderer(o), _material(o._material) {}
  void Reflect(FieldVisitor& v) override;

  /// The material shared with every renderer that uses it (null draws white).
  Material* sharedMaterial() const { return _material.get(); }
  void SetSharedMaterial(std::shared_ptr<Material> m) {
    _material = AssetRef<Material>(std::move(m));
    _instanced = false;
  }
  /// This renderer's own copy of its material, made on first use.
  Material* material();

  Bounds bounds() const override;
  void Draw(RenderBatch& batch) const override;
  bool DescribeLook(uint64_t& hash) const override;

 private:
  AssetRef<Material> _material;
  bool _instanced = false;
};

}  // namespace engine
