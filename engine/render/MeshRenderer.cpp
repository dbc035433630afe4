/*
 * Turns the neighbouring filter's mesh into world-space triangles in a render batch, tinted and
 * textured by the material. bounds, Draw and DescribeLook all reach the mesh through FilterMesh;
 * bounds caches its box by pose and mesh version, and DescribeLook hashes the mesh, material and
 * texture state but not the pose.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderBatch.h"

namespace engine {

QT_DEFINE_COMPONENT(MeshRenderer)

void MeshRenderer::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("sharedMaterial", _material);
}

Material* MeshRenderer::material() {
  // The flag limits copying to the first call; later calls return the same object until
  // SetSharedMaterial clears the flag.
  if (!_instanced) {
    auto copy = _material ? std::make_shared<Material>(*_material.get())
                          : std::make_shared<Material>("Default");
    copy->SetName(copy->name() + " (Instance)");
    _material = AssetRef<Material>(std::move(copy));
    _instanced = true;
  }
  return _material.get();
}

Mesh* MeshRenderer::FilterMesh() const {
  MeshFilter* f = _filter.Get();
  if (!f) {
    f = GetComponent<MeshFilter>();
    _filter = f;
  }
  return f ? f->sharedMesh() : nullptr;
}

Bounds MeshRenderer::bounds() const {
  Mesh* m = FilterMesh();
  BoundsKey key{transform()->version(), m, m ? m->version() : 0};
  if (_boundsKept && key == _boundsKey) return _bounds;
  _boundsKey = key;
  // Set before the box is computed, which holds because each return below stores its result in
  // _bounds.
  _boundsKept = true;
  // The map's origin is the position (one walk up the parents instead of two).
  const LocalToWorld2D& w = LocalToWorld2D::Of(*transform());
  Bounds out({w.origin.x, w.origin.y, w.z}, {0, 0, 0});
  if (!m || m->vertexCount() == 0) return _bounds = out;
  const Bounds& lb = m->bounds();
  Vector3 a = lb.min(), b = lb.max();
  // All four corners are mapped since rotation can move the extremes: a box from (-1,-1) to (1,1)
  // turned 45 degrees reaches about 1.41 each way.
  Vector2 c[4] = {w.Apply(a.x, a.y), w.Apply(b.x, a.y), w.Apply(b.x, b.y), w.Apply(a.x, b.y)};
  Vector2 mn = c[0], mx = c[0];
  for (int i = 1; i < 4; ++i) {
    mn = {std::min(mn.x, c[i].x), std::min(mn.y, c[i].y)};
    mx = {std::max(mx.x, c[i].x), std::max(mx.y, c[i].y)};
  }
  out.SetMinMax({mn.x, mn.y, w.z + a.z}, {mx.x, mx.y, w.z + b.z});
  return _bounds = out;
}

void MeshRenderer::Draw(RenderBatch& batch) const {
  Mesh* m = FilterMesh();
  if (!m || m->triangles().empty()) return;
  Color tint = _material ? _material->color() : Color::white();
  if (tint.a <= 0.0f) return;
  const Texture* tex = _material ? _material->mainTexture().get() : nullptr;
  const LocalToWorld2D& w = LocalToWorld2D::Of(*transform());
  const auto& verts = m->vertices();
  const auto& colors = m->colors();
  const auto& uvs = m->uv();
  // Colours and uvs count only when there is one per vertex; a list of another length is ignored
  // rather than read past its end.
  bool hasColors = colors.size() == verts.size();
  bool hasUv = uvs.size() == verts.size();
  batch.Begin(tex);
  int base = 0;
  Vertex2D* out = batch.AddVertices(verts.size(), base);
  for (size_t i = 0; i < verts.size(); ++i) {
    out[i].position = w.Apply(verts[i].x, verts[i].y);
    out[i].color = hasColors ? tint * colors[i] : tint;
    // Mesh uvs count v upward, as 3D tools write them; the backends sample top-down.
    out[i].uv = hasUv ? Vector2{uvs[i].x, 1.0f - uvs[i].y} : Vector2{0, 0};
  }
  const auto& tris = m->triangles();
  batch.AddIndices(tris.data(), tris.size(), base);
}

bool MeshRenderer::DescribeLook(uint64_t& hash) const {
  const Mesh* m = FilterMesh();
  const Material* mat = _material.get();
  const Texture* tex = mat ? mat->mainTexture().get() : nullptr;
  Hash(hash, m);
  // Pointers alone would miss edits made in place, so the version, colour and texture revision are
  // mixed in as well.
  Hash(hash, m ? m->version() : 0);
  Hash(hash, mat);
  Hash(hash, mat ? mat->color() : Color::white());
  Hash(hash, tex);
  Hash(hash, tex ? tex->revision() : 0);
  return true;
}

}  // namespace engine
