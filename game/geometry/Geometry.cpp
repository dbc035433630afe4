/*
 * Turns the outlines of a polygon collider into a filled mesh. Awake first looks up the
 * neighbouring components and then builds, because BuildMesh works only through the handles that
 * Initialize stores. The triangulated fill sits in an object shared between copies, together with
 * the outlines and offset it came from, and is computed again only when those differ.
 */
#include "game/geometry/Geometry.h"

#include <cstring>
#include <vector>

#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/geometry/TriangulationHelper.h"

namespace game {

QT_DEFINE_COMPONENT(Geometry)

void Geometry::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_color);
  QT_FIELD(_material);
  QT_FIELD(_orderInLayer);
}

void Geometry::Awake() {
  Initialize();
  BuildMesh();
}

void Geometry::Initialize() {
  _meshFilter = GetComponent<engine::MeshFilter>();
  _meshRenderer = GetComponent<engine::MeshRenderer>();
  _collider = GetComponent<engine::PolygonCollider2D>();
  // The colour goes into the material itself, so everything drawn with the same material shows the
  // colour set last.
  if (engine::Material* m = _material.get()) m->SetColor(engine::Material::COLOR, _color);
  if (engine::MeshRenderer* r = _meshRenderer.Get()) r->SetSharedMaterial(_material.shared());
}

bool Geometry::SameOutlines(const std::vector<std::vector<engine::Vector2>>& a,
                            const std::vector<std::vector<engine::Vector2>>& b) {
  if (a.size() != b.size()) return false;
  // The empty check keeps memcmp from being handed the null pointer that an empty vector's data()
  // may return.
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].size() != b[i].size() ||
        (!a[i].empty() &&
         std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(engine::Vector2)) != 0))
      return false;
  return true;
}

void Geometry::BuildMesh() {
  engine::MeshFilter* filter = _meshFilter.Get();
  engine::PolygonCollider2D* collider = _collider.Get();
  if (!filter || !collider) return;
  const engine::Vector2 offset = collider->offset();
  if (!_kept) _kept = std::make_shared<KeptFill>();
  KeptFill& kept = *_kept;
  // The offset is part of the key because it is added into the kept vertices.
  if (std::memcmp(&kept.offset, &offset, sizeof offset) != 0 ||
      !SameOutlines(kept.paths, collider->paths())) {
    std::vector<engine::Vector3> vertices;
    std::vector<int> triangles;
    std::vector<int> indices;
    for (const auto& path : collider->paths()) {
      // Triangulate2D numbers each path from 0, so its indices are shifted past the vertices
      // already stored: after a path of 4 points, index 2 of the next becomes 6. Each path is
      // filled separately, so one lying inside another cuts no hole.
      const int base = static_cast<int>(vertices.size());
      TriangulationHelper::Triangulate2D(path, indices);
      for (const engine::Vector2& p : path) vertices.push_back({p.x + offset.x, p.y + offset.y, 0});
      for (int i : indices) triangles.push_back(base + i);
    }
    kept.paths = collider->paths();
    kept.offset = offset;
    kept.vertices = std::move(vertices);
    kept.triangles = std::move(triangles);
  }
  engine::Mesh* mesh = filter->mesh();
  mesh->SetName("geometry");
  mesh->SetVertices(kept.vertices);
  mesh->SetTriangles(kept.triangles);
  // Normals are derived from the vertices and triangles, so this has to follow both setters.
  mesh->RecalculateNormals();
  if (engine::MeshRenderer* r = _meshRenderer.Get()) r->SetSortingOrder(_orderInLayer);
}

void Geometry::OnDestroy() {
  if (engine::MeshFilter* filter = _meshFilter.Get())
    filter->SetSharedMesh(nullptr);  // the filter's own mesh goes with it
}

}  // namespace game
