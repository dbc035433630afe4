/*
 * Base for drawable UI elements: it builds a mesh in local space, moves it to world space and adds
 * it to the current DrawList. Draw keeps the finished mesh and rebuilds it when its key differs.
 * Colour fades are computed from the clock on demand, and Raycast tests the same cached rectangle
 * and transform that drawing uses.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"

namespace engine {

QT_DEFINE_COMPONENT(Graphic)

namespace {
// Shared by all graphics and raised when a raycast flag changes or may have changed, so a holder
// of derived data can compare numbers instead of rescanning.
uint64_t g_raycastTargetsVersion = 0;
}  // namespace

void Graphic::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  // Loading writes the fields directly, past SetRaycastTarget, so the mesh and the version are
  // invalidated here.
  if (v.IsLoading()) {
    SetVerticesDirty();
    ++g_raycastTargetsVersion;
  }
  QT_FIELD_AS("color", _color);
  QT_FIELD_AS("raycastTarget", _raycastTarget);
}

void Graphic::SetRaycastTarget(bool on) {
  if (_raycastTarget == on) return;
  _raycastTarget = on;
  ++g_raycastTargetsVersion;
}

uint64_t Graphic::raycastTargetsVersion() {
  return g_raycastTargetsVersion;
}

RectTransform* Graphic::rectTransform() const {
  return RectTransform::Of(transform());
}

Canvas* Graphic::canvas() const {
  Canvas* c = gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
  return c ? c->rootCanvas() : nullptr;
}

void Graphic::CrossFadeColor(Color target, float durationSec) {
  // Reads the current tint before the other fade fields are overwritten, so a fade that interrupts
  // another continues from the colour on screen. A duration of 0 applies the target at once.
  _tintFrom = durationSec > 0.0f ? currentTint() : target;
  _tintTo = target;
  _tintStart = Time::unscaledTime();
  _tintDuration = durationSec;
}

Color Graphic::currentTint() const {
  if (_tintDuration <= 0.0f) return _tintTo;
  float t = (Time::unscaledTime() - _tintStart) / _tintDuration;
  return t >= 1.0f ? _tintTo : Color::Lerp(_tintFrom, _tintTo, t);
}

// Tests in local space, so rotated and scaled elements work. It reads cached layout, which must be
// up to date beforehand, as EventSystem::RaycastAll sees to. Edges count as inside.
bool Graphic::Raycast(Vector2 screen) const {
  const RectTransform* rt = rectTransform();
  if (!rt) return false;
  Vector2 l;
  if (!rt->cachedWorld().InverseApply(screen, l)) return false;
  const Rect& r = rt->cachedRect();
  // Ordering the edges lets rectangles with negative width or height be hit as well.
  float x0 = std::min(r.xMin(), r.xMax()), x1 = std::max(r.xMin(), r.xMax());
  float y0 = std::min(r.yMin(), r.yMax()), y1 = std::max(r.yMin(), r.yMax());
  return l.x >= x0 && l.x <= x1 && l.y >= y0 && l.y <= y1;
}

void Graphic::OnPopulateMesh(std::vector<Vertex2D>& vertices, std::vector<int>& indices) const {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  AddQuad(vertices, indices, rt->cachedRect(), {0, 0}, {1, 1}, drawColor());
}

void Graphic::AddQuad(std::vector<Vertex2D>& vertices, std::vector<int>& indices, const Rect& r,
                      Vector2 uvMin, Vector2 uvMax, Color color) {
  // Indices are offset by what is already in the list, so quads can be appended: after 4 vertices
  // the next quad uses 4, 5, 6, 4, 6, 7.
  int base = static_cast<int>(vertices.size());
  // The v coordinate is flipped: the rectangle's lower edge gets uvMax.y and its upper edge
  // uvMin.y.
  vertices.push_back({{r.xMin(), r.yMin()}, color, {uvMin.x, uvMax.y}});
  vertices.push_back({{r.xMin(), r.yMax()}, color, {uvMin.x, uvMin.y}});
  vertices.push_back({{r.xMax(), r.yMax()}, color, {uvMax.x, uvMin.y}});
  vertices.push_back({{r.xMax(), r.yMin()}, color, {uvMax.x, uvMax.y}});
  for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}

void Graphic::Submit(std::vector<Vertex2D>& vertices, const std::vector<int>& indices,
                     const Texture* texture, int order) const {
  const RectTransform* rt = rectTransform();
  if (!rt || vertices.empty()) return;
  const RectTransform::Affine& m = rt->cachedWorld();
  // Transforms the caller's vertices in place, so they must be local on entry and refilled before
  // another Submit.
  for (Vertex2D& v : vertices) v.position = m.Apply(v.position);
  DrawList::Current().AddTriangles(vertices.data(), vertices.size(), indices.data(), indices.size(),
                                   texture, order);
}

bool Graphic::MeshKey::operator==(const MeshKey& o) const {
  auto same = [](Vector3 a, Vector3 b) { return a == b; };
  return same(world.x, o.world.x) && same(world.y, o.world.y) && same(world.z, o.world.z) &&
         same(world.t, o.world.t) && rect == o.rect && color == o.color && texture == o.texture &&
         revision == o.revision;
}

void Graphic::Draw(int order) const {
  Color color = drawColor();
  if (color.a <= 0.0f) return;
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  // A HUD mostly stands still: its meshes are built again only when their element changed.
  MeshKey key{rt->cachedWorld(), rt->cachedRect(), color, mainTexture(), _meshRevision};
  if (!_meshBuilt || !(key == _meshKey)) {
    _meshVertices.clear();
    _meshIndices.clear();
    OnPopulateMesh(_meshVertices, _meshIndices);
    for (Vertex2D& v : _meshVertices) v.position = key.world.Apply(v.position);
    _meshKey = key;
    _meshBuilt = true;
  }
  if (_meshVertices.empty()) return;
  DrawList::Current().AddTriangles(_meshVertices.data(), _meshVertices.size(), _meshIndices.data(),
                                   _meshIndices.size(), key.texture, order);
}

}  // namespace engine
