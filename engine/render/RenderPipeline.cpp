/*
 * Turns the renderers each camera sees into sorted pixel-space triangles and hands them to a
 * device run by run. The batch is rebuilt and drawn for one camera before the next, so the static
 * run count and key describe only the last camera built. Where a camera clears to a colour, the
 * leading renderers fixed to it may form a layer that the device can keep as a picture, and the
 * rest is drawn over it. The screen-space list is drawn separately.
 */
#include "engine/render/RenderPipeline.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// The start value of 64-bit FNV-1a, which Renderer::HashBytes then continues.
constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;

/// Only a camera that turns about the view axis, unscaled, shows what hangs below it the same
/// way wherever it stands.
bool CarriesItsOwnSpace(const Transform& t) {
  Quaternion q = t.rotation();
  Vector3 s = t.lossyScale();
  return q.x == 0.0f && q.y == 0.0f && s.x == 1.0f && s.y == 1.0f;
}

/// Where `t` stands below `space`: TransformPoint's own expression, stopped at `space`.
LocalToWorld2D PoseBelow(const Transform& t, const Transform* space) {
  auto into = [&](Vector3 p) {
    for (const Transform* at = &t; at && at != space; at = at->parent())
      p = at->localPosition() + at->localRotation() * Vector3::Scale(at->localScale(), p);
    return p;
  };
  // Mapping the origin and both unit points gives the axes as differences: at local position (2,
  // 1) with scale 2 and no rotation, x lands on (4, 1) and its axis is (2, 0).
  Vector3 o = into({0, 0, 0}), x = into({1, 0, 0}), y = into({0, 1, 0});
  return {o.xy(), (x - o).xy(), (y - o).xy(), o.z, x.xy(), y.xy()};
}

}  // namespace

void RenderPipeline::BuildCamera(const Camera& cam, int width, int height, RenderBatch& out) {
  out.Clear();
  Bounds view = cam.ViewBounds();
  unsigned mask = static_cast<unsigned>(cam.cullingMask());
  _visible.clear();
  for (Renderer* r : Renderer::all()) {
    if (!r->isActiveAndEnabled()) continue;
    // Each layer is one bit: a mask of 8 shows only layer 3.
    if (((mask >> r->gameObject()->layer()) & 1u) == 0) continue;
    if (!r->passBounds().Intersects(view)) continue;
    _visible.push_back(r);
  }
  std::sort(_visible.begin(), _visible.end(), Renderer::DrawsBefore);

  // The picture of the static layer is the one the world gives the frame it is drawn; kept,
  // it no longer follows the rounding of the camera's position from frame to frame.
  Transform* t = cam.transform();
  _staticRuns = 0;
  _staticKey = 0;
  size_t first = 0;
  if (cam.clearFlags() == CameraClearFlags::SolidColor && CarriesItsOwnSpace(*t)) {
    uint64_t key = FNV_OFFSET;
    // Ends at the first renderer that does not qualify. Taking a later one as well would draw it
    // beneath renderers that sort before it.
    for (; first < _visible.size(); ++first) {
      Renderer* r = _visible[first];
      if (!r->transform()->IsChildOf(t) || !r->DescribeLook(key)) break;
      Renderer::Hash(key, r->GetInstanceID());
      Renderer::Hash(key, PoseBelow(*r->transform(), t));
      r->Draw(out);
    }
    if (first > 0) {
      // Otherwise a following renderer with the same texture would extend the last static run and
      // end up in the kept picture.
      out.BreakRun();
      _staticRuns = out.runs().size();
      // The camera's position is left out of the key, so that moving the camera alone does not
      // force a new picture.
      Renderer::Hash(key, cam.orthographicSize());
      Renderer::Hash(key, width);
      Renderer::Hash(key, height);
      Renderer::Hash(key, cam.backgroundColor());
      _staticKey = key;
    }
  }
  for (size_t i = first; i < _visible.size(); ++i) _visible[i]->Draw(out);

  // World to pixels: undo the camera's pose, then scale so the view's height fills the
  // drawable.
  Vector2 camPos = t->position().xy();
  float roll = t->rotation().RollDegrees() * Mathf::Deg2Rad;
  float c = std::cos(-roll), s = std::sin(-roll);
  // A size of 5 shows 10 units, so 720 pixels of height give 72 per unit; on a width of 1280, a
  // point one unit right of an unrotated camera lands at x = 712. A size of zero collapses
  // everything to the centre instead of dividing by zero.
  float ppu = cam.orthographicSize() > 0 ? height * 0.5f / cam.orthographicSize() : 0.0f;
  float cx = width * 0.5f, cy = height * 0.5f;
  for (Vertex2D& v : out.vertices()) {
    float dx = v.position.x - camPos.x, dy = v.position.y - camPos.y;
    v.position = {cx + (c * dx - s * dy) * ppu, cy + (s * dx + c * dy) * ppu};
  }
}

void RenderPipeline::DrawRuns(RenderDevice& device, size_t from, size_t to) {
  const auto& verts = _batch.vertices();
  const auto& idx = _batch.indices();
  const auto& runs = _batch.runs();
  for (size_t i = from; i < to; ++i) {
    const RenderBatch::Run& run = runs[i];
    if (run.indexCount == 0) continue;
    // The vertex pointer is moved to the run's start because the run's indices count from there.
    device.DrawTriangles(verts.data() + run.firstVertex, run.vertexCount,
                         idx.data() + run.firstIndex, run.indexCount, run.texture, nullptr);
  }
}

void RenderPipeline::DrawWorld(RenderDevice& device) {
  std::vector<Camera*> cams = Camera::allCameras();
  _lastTriangles = 0;
  if (cams.empty() || cams.front()->clearFlags() != CameraClearFlags::SolidColor)
    device.Clear(Color::black());
  for (Camera* cam : cams) {
    BuildCamera(*cam, device.width(), device.height(), _batch);
    size_t from = 0;
    if (cam->clearFlags() == CameraClearFlags::SolidColor) {
      // DrawStaticLayer also clears. With no static runs, which includes static renderers that
      // started none, the plain clear below takes its place.
      if (_staticRuns > 0) {
        device.DrawStaticLayer(_staticKey, cam->backgroundColor(),
                               [&] { DrawRuns(device, 0, _staticRuns); });
        from = _staticRuns;
      } else {
        device.Clear(cam->backgroundColor());
      }
    }
    DrawRuns(device, from, _batch.runs().size());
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
  // Emptied only after the loop, whose commands still refer to the list's vertices and indices.
  list.Clear();
}

}  // namespace engine
