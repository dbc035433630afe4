#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

class Texture;

/// Triangles collected for one camera, in drawing order, split into runs of one texture.
/// Renderers append world-space positions; the pipeline turns them into pixels before drawing.
class RenderBatch {
 public:
  struct Run {
    const Texture* texture = nullptr;
    size_t firstVertex = 0, vertexCount = 0;
    size_t firstIndex = 0, indexCount = 0;  ///< indices relative to firstVertex
  };

  /// Continues the current run when it has the same texture, else starts a new one.
  void Begin(const Texture* texture);
  /// Makes the next Begin start a new run whatever its texture.
  void BreakRun() { _break = true; }

  /// Room for `n` vertices in the current run; `baseIndex` receives the run-relative index of
  /// the first one. The pointer is valid until the next Add call.
  Vertex2D* AddVertices(size_t n, int& baseIndex);
  void AddTriangle(int a, int b, int c) {
    _indices.push_back(a);
    _indices.push_back(b);
    _indices.push_back(c);
    _runs.back().indexCount += 3;
  }
  /// Run-relative indices already offset by the caller.
  void AddIndices(const int* idx, size_t n, int offset);
  void AddQuad(const Vector2 corners[4], Color color, Vector2 uvMin, Vector2 uvMax,
               const Texture* texture);

  void Clear();
  std::vector<Vertex2D>& vertices() { return _vertices; }
  const std::vector<int>& indices() const { return _indices; }
  const std::vector<Run>& runs() const { return _runs; }
  size_t triangleCount() const { return _indices.size() / 3; }

 private:
  std::vector<Vertex2D> _vertices;
  std::vector<int> _indices;
  std::vector<Run> _runs;
  bool _break = false;
};

}  // namespace engine
