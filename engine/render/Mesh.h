#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

/// Triangles for a MeshRenderer: vertices in the owner's local space, three indices per
/// triangle, optional per-vertex colours and uvs. An engine object: a MeshFilter owns the
/// meshes it makes or is given and destroys them with itself; a mesh drawn shared belongs to
/// whoever made it.
class Mesh : public Object {
 public:
  explicit Mesh(std::string name = "Mesh") : Object(std::move(name)) {}
  Mesh(const Mesh& other) = default;

  const std::vector<Vector3>& vertices() const { return _vertices; }
  const std::vector<int>& triangles() const { return _triangles; }
  const std::vector<Color>& colors() const { return _colors; }
  const std::vector<Vector2>& uv() const { return _uv; }
  size_t vertexCount() const { return _vertices.size(); }

  /// Setting fewer vertices than the triangles use drops the triangles (as 3D engines do).
  void SetVertices(std::vector<Vector3> v);
  /// Triangles that index past the vertices or whose count is not a multiple of 3 are a
  /// programmer error: the call is ignored (returns false).
  bool SetTriangles(std::vector<int> t);
  void SetColors(std::vector<Color> c) {
    _colors = std::move(c);
    ++_version;
  }
  void SetUVs(std::vector<Vector2> uv) {
    _uv = std::move(uv);
    ++_version;
  }
  void Clear();
  /// Bounds of the vertices in local space (kept up to date by SetVertices).
  const Bounds& bounds() const { return _bounds; }
  void RecalculateBounds();
  /// Meshes here are flat; kept so code written for 3D engines reads the same.
  void RecalculateNormals() {}
  uint64_t version() const { return _version; }

 private:
  std::vector<Vector3> _vertices;
  std::vector<int> _triangles;
  std::vector<Color> _colors;
  std::vector<Vector2> _uv;
  Bounds _bounds;
  uint64_t _version = 0;
};

}  // namespace engine
