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
  /// The renderers `camera` sees, in drawing order, as screen-space triangles.
  void BuildCamera(const Camera& camera, int width, int height, RenderBatch& out);
  /// Draws and then empties the screen-space list.
  void DrawOverlay(RenderDevice& device, DrawList& list);
  /// Triangles drawn by the last DrawWorld (all cameras).
  size_t lastTriangleCount() const { return _lastTriangles; }

 private:
  RenderBatch _batch;
  std::vector<class Renderer*> _visible;
  size_t _lastTriangles = 0;
};

}  // namespace engine
