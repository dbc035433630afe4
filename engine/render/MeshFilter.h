#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

/// Holds the mesh a MeshRenderer on the same object draws. Scene files may author a mesh
/// inline: "vertices": [[x, y, z], ...], "triangles": [0, 1, 2, ...], "colors": [[r, g, b, a]].
/// The filter owns the mesh it made (by `mesh()` or from the file) or was given (SetMesh) and
/// destroys it with itself; a shared mesh belongs to whoever made it, and a copied filter
/// shares its original's mesh.
class MeshFilter : public Component {
  QT_COMPONENT(MeshFilter, Component)

 public:
  MeshFilter() = default;
  MeshFilter(const MeshFilter& o);
  ~MeshFilter() override;
  void Reflect(FieldVisitor& v) override;
  void Awake() override;

  /// The mesh drawn (this filter's own or a shared one; may be null).
  Mesh* sharedMesh() const { return _owned ? _owned.get() : _shared.Get(); }
  /// Draws a mesh owned elsewhere (null draws nothing); the filter's own mesh is destroyed.
  void SetSharedMesh(Mesh* m);
  /// This filter's own mesh: made empty when there is none, copied when the current one is
  /// shared, so changing it changes no other object.
  Mesh* mesh();
  /// Takes ownership of `m` and draws it.
  void SetMesh(std::unique_ptr<Mesh> m);

 private:
  void BuildAuthored();
  std::unique_ptr<Mesh> _owned;
  Handle<Mesh> _shared;
  std::vector<Vector3> _vertices;
  std::vector<int> _triangles;
  std::vector<Color> _colors;
};

}  // namespace engine
