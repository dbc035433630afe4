/*
 * Stores mesh geometry, keeping triangle indices inside the vertex list and raising a version on
 * changes so that cached results can be recognised as stale.
 */
#include "engine/render/Mesh.h"

namespace engine {

void Mesh::SetVertices(std::vector<Vector3> v) {
  _vertices = std::move(v);
  // One index out of range drops the whole list: with 3 vertices left, an index of 3 clears it.
  for (int i : _triangles)
    if (i < 0 || static_cast<size_t>(i) >= _vertices.size()) {
      _triangles.clear();
      break;
    }
  RecalculateBounds();
  ++_version;
}

bool Mesh::SetTriangles(std::vector<int> t) {
  if (t.size() % 3 != 0) return false;
  // Checked before anything is stored, so a refused call keeps the old triangles and version.
  for (int i : t)
    if (i < 0 || static_cast<size_t>(i) >= _vertices.size()) return false;
  _triangles = std::move(t);
  ++_version;
  return true;
}

void Mesh::Clear() {
  _vertices.clear();
  _triangles.clear();
  _colors.clear();
  _uv.clear();
  _bounds = Bounds();
  ++_version;
}

void Mesh::RecalculateBounds() {
  if (_vertices.empty()) {
    _bounds = Bounds();
    return;
  }
  Vector3 mn = _vertices[0], mx = _vertices[0];
  for (const Vector3& p : _vertices) {
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
  }
  _bounds.SetMinMax(mn, mx);
}

}  // namespace engine
