/*
 * Switches a filter between a mesh it owns and one it only points to. SetMesh and SetSharedMesh
 * each clear the other side, and mesh() turns a shared mesh into a private copy. Authored vertex
 * lists become an owned mesh on loading, or in Awake when no mesh is present.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/GameObject.h"

namespace engine {

QT_DEFINE_COMPONENT(MeshFilter)

MeshFilter::MeshFilter(const MeshFilter& o)
    : Component(o),
      _shared(o.sharedMesh()),
      _vertices(o._vertices),
      _triangles(o._triangles),
      _colors(o._colors) {
  // A template's own mesh is shared by its copies; the first change through mesh() copies it.
}

MeshFilter::~MeshFilter() = default;

void MeshFilter::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("vertices", _vertices);
  QT_FIELD_AS("triangles", _triangles);
  QT_FIELD_AS("colors", _colors);
  if (v.IsLoading()) BuildAuthored();
}

void MeshFilter::BuildAuthored() {
  if (_vertices.empty()) return;
  auto m = std::make_unique<Mesh>(gameObject() ? gameObject()->name() : "Mesh");
  // Vertices go first because SetTriangles checks its indices against them; refused triangles
  // leave a mesh that draws nothing.
  m->SetVertices(_vertices);
  m->SetTriangles(_triangles);
  if (_colors.size() == _vertices.size()) m->SetColors(_colors);
  SetMesh(std::move(m));
}

void MeshFilter::Awake() {
  if (!sharedMesh() && !_vertices.empty()) BuildAuthored();
}

void MeshFilter::SetSharedMesh(Mesh* m) {
  // Also protects a filter handed its own mesh, which the reset below would destroy.
  if (m == sharedMesh()) return;
  _owned.reset();
  _shared = m;
}

void MeshFilter::SetMesh(std::unique_ptr<Mesh> m) {
  _shared.Reset();
  _owned = std::move(m);
}

Mesh* MeshFilter::mesh() {
  if (_owned) return _owned.get();
  Mesh* shared = _shared.Get();
  auto mine = shared ? std::make_unique<Mesh>(*shared)
                     : std::make_unique<Mesh>(gameObject() ? gameObject()->name() : "Mesh");
  if (shared) mine->SetName(shared->name() + " Instance");
  SetMesh(std::move(mine));
  return _owned.get();
}

}  // namespace engine
