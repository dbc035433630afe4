#pragma once

#include <vector>

#include "engine/render/RenderBatch.h"

namespace engine {

class RenderDevice;
class Camera;
class DrawList;

/// Turns the world's renderers into triangles for each camera (back to front) and draws the
/// screen-space list on top.
class RenderPipeline {
 public:
  /// Clears and draws every enabled camera in depth order (black when there is none).
  void DrawWorld(RenderDevice& device);
  /// The renderers `camera` sees, in drawing order, as screen-space triangles. The leading
  /// renderers that hang below a solid-clearing camera and can describe their look form its
  /// static layer (the sky), which looks the same wherever the camera goes: the first
  /// `staticRuns()` runs.
  void BuildCamera(const Camera& camera, int width, int height, RenderBatch& out);
  /// Runs of the last BuildCamera that make the static layer, and what decides its picture
  /// (the layers' sprites, tints and poses below the camera, the zoom, the size, the clear).
  size_t staticRuns() const { return _staticRuns; }
  uint64_t staticKey() const { return _staticKey; }
  /// Draws and then empties the screen-space list.
  void DrawOverlay(RenderDevice& device, DrawList& list);
  /// Triangles drawn by the last DrawWorld (all cameras).
  size_t lastTriangleCount() const { return _lastTriangles; }

 private:
  void DrawRuns(RenderDevice& device, size_t from, size_t to);

  RenderBatch _batch;
  std::vector<class Renderer*> _visible;
  size_t _lastTriangles = 0;
  size_t _staticRuns = 0;
  uint64_t _staticKey = 0;
};

}  // namespace engine
