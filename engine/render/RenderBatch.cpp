/*
 * Gathers triangles into shared vertex and index arrays, in which each run marks its own slice.
 * Begin picks the run, and whatever is added next belongs to the last one, with indices counted
 * from that run's first vertex.
 */
#include "engine/render/RenderBatch.h"

namespace engine {

void RenderBatch::Begin(const Texture* texture) {
  if (!_runs.empty() && _runs.back().texture == texture && !_break) return;
  _break = false;
  Run r;
  r.texture = texture;
  r.firstVertex = _vertices.size();
  r.firstIndex = _indices.size();
  _runs.push_back(r);
}

// The base index is the run's vertex count before it grows, so a second quad in the same run gets
// 4 and uses 4, 5, 6 and 4, 6, 7.
Vertex2D* RenderBatch::AddVertices(size_t n, int& baseIndex) {
  if (_runs.empty()) Begin(nullptr);
  Run& r = _runs.back();
  baseIndex = static_cast<int>(r.vertexCount);
  size_t at = _vertices.size();
  _vertices.resize(at + n);
  r.vertexCount += n;
  return _vertices.data() + at;
}

// Counts towards the last run, so one must exist already.
void RenderBatch::AddIndices(const int* idx, size_t n, int offset) {
  for (size_t i = 0; i < n; ++i) _indices.push_back(idx[i] + offset);
  _runs.back().indexCount += n;
}

void RenderBatch::AddQuad(const Vector2 c[4], Color color, Vector2 uvMin, Vector2 uvMax,
                          const Texture* texture) {
  Begin(texture);
  int base = 0;
  Vertex2D* v = AddVertices(4, base);
  // Corners go bottom-left, bottom-right, top-right, top-left; uv v runs top-down.
  v[0] = {c[0], color, {uvMin.x, uvMax.y}};
  v[1] = {c[1], color, {uvMax.x, uvMax.y}};
  v[2] = {c[2], color, {uvMax.x, uvMin.y}};
  v[3] = {c[3], color, {uvMin.x, uvMin.y}};
  AddTriangle(base, base + 1, base + 2);
  AddTriangle(base, base + 2, base + 3);
}

void RenderBatch::Clear() {
  _vertices.clear();
  _indices.clear();
  _runs.clear();
  _break = false;
}

}  // namespace engine
