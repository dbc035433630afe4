#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

/// Holds the mesh a MeshRenderer on the same object draws. Scene files may author a mesh
/// inline: "vertices": [[x, y, z], ...], "triangles": [0, 1, 2, ...], "colors": [[r, g, b, a]].
/// A mesh the filter made (by `mesh()` or from the file) is destroyed with the filter; a
/// shared mesh belongs to whoever made it, and a copied filter shares its original's mesh.
class MeshFilter : public Component {
  QT_COMPONENT(MeshFilter, Component)

 public:
  MeshFilter() = default;
  MeshFilter(const MeshFilter& o);
  ~MeshFilter() override;
  void Reflect(FieldVisitor& v) override;
  void Awake() override;

  /// The mesh drawn (may be shared, may be null).
  Mesh* sharedMesh() const { return _mesh.Get(); }
  void SetSharedMesh(Mesh* m);
  /// This filter's own mesh: made empty when there is none, copied when the current one is
  /// shared, so changing it changes no other object.
  Mesh* mesh();
  /// Takes ownership of a mesh made with `new`.
  void SetMesh(Mesh* m);

 private:
  void ReleaseOwned();
  void BuildAuthored();
  Handle<Mesh> _mesh;
  bool _owned = false;
  std::vector<Vector3> _vertices;
  std::vector<int> _triangles;
  std::vector<Color> _colors;
};

}  // namespace engine
