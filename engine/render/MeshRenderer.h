#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace engine {

class Mesh;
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
  /// The mesh of the filter beside it (found once, looked for again when it goes).
  Mesh* FilterMesh() const;

  AssetRef<Material> _material;
  bool _instanced = false;
  mutable Handle<MeshFilter> _filter;
  // The box of the last bounds(), kept while the pose and the mesh stay.
  struct BoundsKey {
    uint64_t pose = 0;
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    bool operator==(const BoundsKey&) const = default;
  };
  mutable BoundsKey _boundsKey;
  mutable Bounds _bounds;
  mutable bool _boundsKept = false;
};

}  // namespace engine
