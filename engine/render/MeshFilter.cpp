#include "engine/render/MeshFilter.h"

#include "engine/core/GameObject.h"

namespace engine {

QT_DEFINE_COMPONENT(MeshFilter)

MeshFilter::MeshFilter(const MeshFilter& o)
    : Component(o),
      _mesh(o._mesh),
      _owned(false),
      _vertices(o._vertices),
      _triangles(o._triangles),
      _colors(o._colors) {
  // A template's own mesh is shared by its copies; the first change through mesh() copies it.
}

MeshFilter::~MeshFilter() {
  ReleaseOwned();
}

void MeshFilter::ReleaseOwned() {
  if (_owned)
    if (Mesh* m = _mesh.Get()) delete m;
  _owned = false;
  _mesh.Reset();
}

void MeshFilter::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("vertices", _vertices);
  QT_FIELD_AS("triangles", _triangles);
  QT_FIELD_AS("colors", _colors);
  if (v.IsLoading()) BuildAuthored();
}

void MeshFilter::BuildAuthored() {
  if (_vertices.empty()) return;
  auto* m = new Mesh(gameObject() ? gameObject()->name() : "Mesh");
  m->SetVertices(_vertices);
  m->SetTriangles(_triangles);
  if (_colors.size() == _vertices.size()) m->SetColors(_colors);
  SetMesh(m);
}

void MeshFilter::Awake() {
  if (!_mesh && !_vertices.empty()) BuildAuthored();
}

void MeshFilter::SetSharedMesh(Mesh* m) {
  if (m == _mesh.Get()) return;
  ReleaseOwned();
  _mesh = m;
}

void MeshFilter::SetMesh(Mesh* m) {
  if (m == _mesh.Get()) {
    _owned = m != nullptr;
    return;
  }
  ReleaseOwned();
  _mesh = m;
  _owned = m != nullptr;
}

Mesh* MeshFilter::mesh() {
  Mesh* m = _mesh.Get();
  if (m && _owned) return m;
  Mesh* mine = m ? new Mesh(*m) : new Mesh(gameObject() ? gameObject()->name() : "Mesh");
  if (m) mine->SetName(m->name() + " Instance");
  _mesh = mine;
  _owned = true;
  return mine;
}

}  // namespace engine
