#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
std::vector<Camera*>& Registry() {
  static std::vector<Camera*> r;
  return r;
}
uint64_t g_cameraSerial = 0;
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
  _serial = ++g_cameraSerial;
  Registry().push_back(this);
  _registered = true;
}

void Camera::OnDisable() {
  if (!_registered) return;
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  _registered = false;
}

int Camera::pixelWidth() const {
  return Screen::width();
}
int Camera::pixelHeight() const {
  return Screen::height();
}
float Camera::aspect() const {
  return Screen::height() > 0 ? static_cast<float>(Screen::width()) / Screen::height() : 1.0f;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  float unitsPerPixel = h > 0 ? 2.0f * _orthographicSize / h : 0.0f;
  Vector3 view{(s.x - w * 0.5f) * unitsPerPixel, (s.y - h * 0.5f) * unitsPerPixel, s.z};
  Transform* t = transform();
  return t->position() + t->rotation() * view;
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const {
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  Transform* t = transform();
  Vector3 view = t->rotation().Inverse() * (p - t->position());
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
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  out[0] = ScreenToWorldPoint({0, 0, 0}).xy();
  out[1] = ScreenToWorldPoint({w, 0, 0}).xy();
  out[2] = ScreenToWorldPoint({w, h, 0}).xy();
  out[3] = ScreenToWorldPoint({0, h, 0}).xy();
}

Bounds Camera::ViewBounds() const {
  // Every scene's visibility pass and the drawing ask for it each frame; it changes only with
  // the camera's pose, the screen and the zoom.
  ViewKey key{transform()->version(), Screen::width(), Screen::height(), _orthographicSize};
  if (_viewKept && key == _viewKey) return _view;
  Vector2 c[4];
  ViewCorners(c);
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

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Registry())
    if (c->isActiveAndEnabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    return a->_depth != b->_depth ? a->_depth < b->_depth : a->_serial < b->_serial;
  });
  return out;
}

Camera* Camera::main() {
  std::vector<Camera*> cams = allCameras();
  for (Camera* c : cams) {
    const std::string& n = c->gameObject()->name();
    if (n == "Main Camera" || n == "MainCamera") return c;
  }
  return cams.empty() ? nullptr : cams.front();
}

}  // namespace engine
