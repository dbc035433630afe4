#include "engine/render/RenderPipeline.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"

namespace engine {

void RenderPipeline::BuildCamera(const Camera& cam, int width, int height, RenderBatch& out) {
  out.Clear();
  Bounds view = cam.ViewBounds();
  unsigned mask = static_cast<unsigned>(cam.cullingMask());
  _visible.clear();
  for (Renderer* r : Renderer::all()) {
    if (!r->isActiveAndEnabled()) continue;
    if (((mask >> r->gameObject()->layer()) & 1u) == 0) continue;
    if (!r->passBounds().Intersects(view)) continue;
    _visible.push_back(r);
  }
  std::sort(_visible.begin(), _visible.end(), Renderer::DrawsBefore);
  for (Renderer* r : _visible) r->Draw(out);

  // World to pixels: undo the camera's pose, then scale so the view's height fills the
  // drawable.
  Transform* t = cam.transform();
  Vector2 camPos = t->position().xy();
  float roll = t->rotation().RollDegrees() * Mathf::Deg2Rad;
  float c = std::cos(-roll), s = std::sin(-roll);
  float ppu = cam.orthographicSize() > 0 ? height * 0.5f / cam.orthographicSize() : 0.0f;
  float cx = width * 0.5f, cy = height * 0.5f;
  for (Vertex2D& v : out.vertices()) {
    float dx = v.position.x - camPos.x, dy = v.position.y - camPos.y;
    v.position = {cx + (c * dx - s * dy) * ppu, cy + (s * dx + c * dy) * ppu};
  }
}

void RenderPipeline::DrawWorld(RenderDevice& device) {
  std::vector<Camera*> cams = Camera::allCameras();
  _lastTriangles = 0;
  if (cams.empty() || cams.front()->clearFlags() != CameraClearFlags::SolidColor)
    device.Clear(Color::black());
  for (Camera* cam : cams) {
    if (cam->clearFlags() == CameraClearFlags::SolidColor) device.Clear(cam->backgroundColor());
    BuildCamera(*cam, device.width(), device.height(), _batch);
    const auto& verts = _batch.vertices();
    const auto& idx = _batch.indices();
    for (const RenderBatch::Run& run : _batch.runs()) {
      if (run.indexCount == 0) continue;
      device.DrawTriangles(verts.data() + run.firstVertex, run.vertexCount,
                           idx.data() + run.firstIndex, run.indexCount, run.texture, nullptr);
    }
    _lastTriangles += _batch.triangleCount();
  }
}

void RenderPipeline::DrawOverlay(RenderDevice& device, DrawList& list) {
  const auto& verts = list.vertices();
  const auto& idx = list.indices();
  for (const DrawList::Command* c : list.Sorted()) {
    if (c->font) {
      device.DrawText(*c);
      continue;
    }
    device.DrawTriangles(verts.data() + c->firstVertex, c->vertexCount, idx.data() + c->firstIndex,
                         c->indexCount, c->texture, c->clipped ? &c->clip : nullptr);
  }
  list.Clear();
}

}  // namespace engine
