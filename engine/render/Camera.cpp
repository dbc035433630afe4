/*
 * Converts between screen pixels and world space for an orthographic view, and keeps the list of
 * enabled cameras. OnEnable enters a camera in a registry under a fresh serial; allCameras filters
 * and sorts that registry, and main picks from the result. The conversions share one scale: twice
 * _orthographicSize spread over the screen's height in pixels. ViewBounds boxes in what
 * ViewCorners finds and keeps the box until its inputs change.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
std::vector<Camera*>& Registry() {
  static std::vector<Camera*> r;
  return r;
}
uint64_t g_cameraSerial = 0;
uint64_t g_registryVersion = 0;  ///< bumped when a camera comes or goes
}  // namespace

QT_DEFINE_COMPONENT(Camera)

Camera::Camera(const Camera& o)
    : Component(o),
      _orthographic(o._orthographic),
      _orthographicSize(o._orthographicSize),
      _backgroundColor(o._backgroundColor),
      _depth(o._depth),
      _clearFlags(o._clearFlags),
      _cullingMask(o._cullingMask) {}

Camera::~Camera() {
  // The registry holds plain pointers, so a camera destroyed while still registered has to leave
  // it here, or allCameras would touch freed memory.
  if (_registered) OnDisable();
}

void Camera::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("orthographic", _orthographic);
  QT_FIELD_AS("orthographicSize", _orthographicSize);
  QT_FIELD_AS("backgroundColor", _backgroundColor);
  QT_FIELD_AS("depth", _depth);
  QT_FIELD_AS("clearFlags", _clearFlags);
  QT_FIELD_AS("cullingMask", _cullingMask);
}

void Camera::OnEnable() {
  if (_registered) return;
  // The serial is taken at each registration, not at construction: a camera disabled and enabled
  // again comes after the others of its depth.
  _serial = ++g_cameraSerial;
  Registry().push_back(this);
  ++g_registryVersion;
  _registered = true;
}

void Camera::OnDisable() {
  if (!_registered) return;
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  ++g_registryVersion;
  _registered = false;
}

int Camera::pixelWidth() const {
  return Screen::width();
}
int Camera::pixelHeight() const {
  return Screen::height();
}
float Camera::aspect() const {
  // A screen without height counts as square, which avoids dividing by zero.
  return Screen::height() > 0 ? static_cast<float>(Screen::width()) / Screen::height() : 1.0f;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  // With size 5 and a screen 2000 by 1000, a pixel is 10 / 1000 = 0.01 units, so x = 1500 lies
  // (1500 - 1000) * 0.01 = 5 units right of the centre. Width uses the same scale: a wider screen
  // shows more at the sides.
  float unitsPerPixel = h > 0 ? 2.0f * _orthographicSize / h : 0.0f;
  Vector3 view{(s.x - w * 0.5f) * unitsPerPixel, (s.y - h * 0.5f) * unitsPerPixel, s.z};
  Transform* t = transform();
  return t->position() + t->rotation() * view;
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const {
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  Transform* t = transform();
  // Undoes the pose in reverse order: the position comes off first, then the rotation.
  Vector3 view = t->rotation().Inverse() * (p - t->position());
  // A size of zero or less puts every point at the screen's centre instead of dividing by zero.
  float pixelsPerUnit = _orthographicSize > 0 ? h * 0.5f / _orthographicSize : 0.0f;
  return {w * 0.5f + view.x * pixelsPerUnit, h * 0.5f + view.y * pixelsPerUnit, view.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
  return ScreenToWorldPoint({vp.x * pixelWidth(), vp.y * pixelHeight(), vp.z});
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 s = WorldToScreenPoint(world);
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  return {w > 0 ? s.x / w : 0.0f, h > 0 ? s.y / h : 0.0f, s.z};
}

void Camera::ViewCorners(Vector2 out[4]) const {
  // ScreenToWorldPoint of the four corners, with the pose and the screen read once.
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  float unitsPerPixel = h > 0 ? 2.0f * _orthographicSize / h : 0.0f;
  Transform* t = transform();
  const Vector3 position = t->position();
  const Quaternion rotation = t->rotation();
  const Vector2 screen[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (int i = 0; i < 4; ++i) {
    Vector3 view{(screen[i].x - w * 0.5f) * unitsPerPixel, (screen[i].y - h * 0.5f) * unitsPerPixel,
                 0};
    out[i] = (position + rotation * view).xy();
  }
}

Bounds Camera::ViewBounds() const {
  // Every scene's visibility pass and the drawing ask for it each frame; it changes only with
  // the camera's pose, the screen and the zoom.
  ViewKey key{transform()->version(), Screen::width(), Screen::height(), _orthographicSize};
  // The flag is needed besides the key, because a key still at its defaults says nothing about a
  // computed box.
  if (_viewKept && key == _viewKey) return _view;
  Vector2 c[4];
  ViewCorners(c);
  // Starts from a real corner, since the view may lie far from the origin. A square view 10 units
  // wide, rolled by 45 degrees, gives a box about 14.1 units wide.
  Vector2 mn = c[0], mx = c[0];
  for (int i = 1; i < 4; ++i) {
    mn = {std::min(mn.x, c[i].x), std::min(mn.y, c[i].y)};
    mx = {std::max(mx.x, c[i].x), std::max(mx.y, c[i].y)};
  }
  // 2D: the view reaches through every depth.
  Bounds b;
  b.SetMinMax({mn.x, mn.y, -1e30f}, {mx.x, mx.y, 1e30f});
  _viewKey = key;
  _view = b;
  _viewKept = true;
  return b;
}

const std::vector<Camera*>& Camera::allCameras() {
  // Asked for by every pass of every frame: the list stands while no camera came, went or
  // changed its active state, and the depths still give the same order.
  static std::vector<Camera*> kept;
  static uint64_t keptHierarchy = 0, keptRegistry = 0;
  auto before = [](const Camera* a, const Camera* b) {
    return a->_depth != b->_depth ? a->_depth < b->_depth : a->_serial < b->_serial;
  };
  // The versions must be compared first: only when they match are the kept pointers known to be
  // still registered, and the sort check reads through them. That check catches SetDepth, which
  // changes neither version.
  if (keptHierarchy == Lifecycle::hierarchyVersion() && keptRegistry == g_registryVersion &&
      std::is_sorted(kept.begin(), kept.end(), before))
    return kept;
  kept.clear();
  for (Camera* c : Registry())
    if (c->isActiveAndEnabled()) kept.push_back(c);
  std::stable_sort(kept.begin(), kept.end(), before);
  keptHierarchy = Lifecycle::hierarchyVersion();
  keptRegistry = g_registryVersion;
  return kept;
}

Camera* Camera::main() {
  std::vector<Camera*> cams = allCameras();
  // The list is in drawing order, so of two cameras with a matching name the one with the lower
  // depth wins.
  for (Camera* c : cams) {
    const std::string& n = c->gameObject()->name();
    if (n == "Main Camera" || n == "MainCamera") return c;
  }
  return cams.empty() ? nullptr : cams.front();
}

}  // namespace engine
