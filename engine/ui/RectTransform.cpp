/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle, a position in the
 * parent's space and a world placement. The setters store a field and call Relayout, which reports
 * the change and writes the derived x and y into the Transform's local position. A position set
 * from outside goes the other way: OnTransformChanged derives the anchored position from it.
 * Queries such as rect() and worldMatrix() work up the parent chain on each call, while
 * UpdateCache stores results passed down from the parent, so parents must be updated before
 * children.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/ui/Canvas.h"

namespace engine {

QT_DEFINE_COMPONENT(RectTransform)

namespace {

Vector2 Mul(Vector2 a, Vector2 b) {
  return {a.x * b.x, a.y * b.y};
}
Vector2 LerpUnclamped(Vector2 a, Vector2 b, Vector2 t) {
  return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
Vector3 Linear(const RectTransform::Affine& m, Vector3 v) {
  return m.x * v.x + m.y * v.y + m.z * v.z;
}

}  // namespace

// The axes are directions and take only the linear part; the origin is a point, so it takes the
// translation too.
RectTransform::Affine RectTransform::Affine::operator*(const Affine& inner) const {
  Affine r;
  r.x = Linear(*this, inner.x);
  r.y = Linear(*this, inner.y);
  r.z = Linear(*this, inner.z);
  r.t = Apply(inner.t);
  return r;
}

bool RectTransform::Affine::InverseApply(Vector2 world, Vector2& local) const {
  // Solves the 2x2 system of the x and y axes by Cramer's rule. With scale 2 and origin (10, 0),
  // world (30, 8) gives det 4 and local (10, 4). A zero scale on x or y also ends in false, and
  // `local` is then left untouched.
  float det = x.x * y.y - y.x * x.y;
  if (std::fabs(det) < 1e-12f) return false;
  float dx = world.x - t.x, dy = world.y - t.y;
  local = {(dx * y.y - y.x * dy) / det, (x.x * dy - x.y * dx) / det};
  return true;
}

RectTransform::Affine RectTransform::Affine::FromTRS(Vector3 t, Quaternion r, Vector3 s) {
  Affine m;
  m.t = t;
  if (r.x == 0 && r.y == 0 && r.z == 0) {  // unrotated, as most elements are
    m.x = {s.x, 0, 0};
    m.y = {0, s.y, 0};
    m.z = {0, 0, s.z};
    return m;
  }
  m.x = r * Vector3{s.x, 0, 0};
  m.y = r * Vector3{0, s.y, 0};
  m.z = r * Vector3{0, 0, s.z};
  return m;
}

// The layout root and the canvas walk records are not copied, so the copy looks up its own root
// canvas.
RectTransform::RectTransform(const RectTransform& o)
    : Transform(o),
      _anchorMin(o._anchorMin),
      _anchorMax(o._anchorMax),
      _pivot(o._pivot),
      _anchoredPosition(o._anchoredPosition),
      _sizeDelta(o._sizeDelta),
      _writtenPosition(o._writtenPosition),
      _cachedRect(o._cachedRect),
      _cachedWorld(o._cachedWorld) {}

void RectTransform::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("anchorMin", _anchorMin);
  QT_FIELD_AS("anchorMax", _anchorMax);
  QT_FIELD_AS("pivot", _pivot);
  QT_FIELD_AS("anchoredPosition", _anchoredPosition);
  QT_FIELD_AS("sizeDelta", _sizeDelta);
  // Loading fills the fields without the setters, so the position is derived here once they are
  // all read.
  if (v.IsLoading()) Relayout();
}

Rect RectTransform::RectIn(const Rect& parentRect, Vector2 anchorMin, Vector2 anchorMax,
                           Vector2 pivot, Vector2 sizeDelta) {
  // A parent of 800x600 with anchors (0, 0.5) to (1, 0.5) and sizeDelta (-20, 40) gives a size of
  // 780x40; with a centred pivot the rectangle starts at (-390, -20).
  Vector2 size = Mul(parentRect.size(), anchorMax - anchorMin) + sizeDelta;
  return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

Rect RectTransform::rect() const {
  RectTransform* p = parentRectTransform();
  return RectIn(p ? p->rect() : Rect(), _anchorMin, _anchorMax, _pivot, _sizeDelta);
}

// The parent's rectangle is measured from the parent's pivot, so the result serves directly as a
// local position. For a parent spanning -400..400, anchors 0..1, pivot 0.25 and anchored position
// 10, x is -200 + 10 = -190. A pivot outside 0..1 extrapolates.
Vector2 RectTransform::LayoutPosition(const Rect& pr) const {
  Vector2 aMin = pr.min() + Mul(pr.size(), _anchorMin);
  Vector2 aMax = pr.min() + Mul(pr.size(), _anchorMax);
  return LerpUnclamped(aMin, aMax, _pivot) + _anchoredPosition;
}

void RectTransform::WriteLayoutPosition(Vector2 p) {
  // Recorded before the position is set, so that OnTransformChanged can tell the layout's own
  // value from an outside move.
  _writtenPosition = p;
  Vector3 lp = localPosition();
  if (lp.x == p.x && lp.y == p.y) return;
  _writing = true;
  SetLocalPosition({p.x, p.y, lp.z});
  _writing = false;
}

namespace {
uint64_t g_layoutVersion = 1;
}  // namespace

uint64_t RectTransform::layoutVersion() {
  return g_layoutVersion;
}

void RectTransform::NoteLayoutChange() {
  // An element in play is laid out by its root canvas alone (the HUD's score animating need
  // not lay out the menus); anything else may sit above a canvas, so every layout runs again.
  GameObject* go = gameObject();
  if (go && go->activeInHierarchy()) {
    Canvas* root = static_cast<Canvas*>(Object::Resolve(_layoutRoot));
    if (!root || _layoutRootAt != Lifecycle::hierarchyVersion()) {
      root = nullptr;
      // The walk goes on to the top, so with nested canvases the outermost one wins. The result is
      // reused until the hierarchy version changes.
      for (Transform* t = this; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
      _layoutRoot = root ? root->GetInstanceID() : ObjectId{};
      _layoutRootAt = Lifecycle::hierarchyVersion();
    }
    if (root) {
      root->NoteElementChanged(*this);
      return;
    }
  }
  ++g_layoutVersion;
}

void RectTransform::Relayout() {
  NoteLayoutChange();
  RectTransform* p = parentRectTransform();
  WriteLayoutPosition(LayoutPosition(p ? p->rect() : Rect()));
}

void RectTransform::OnTransformChanged() {
  NoteLayoutChange();
  if (_writing) return;
  // Someone moved the element through the Transform API (or re-parented it): keep the pivot
  // where it was put by deriving the anchored position from it.
  Vector3 lp = localPosition();
  // A change of rotation or scale alone ends here, as x and y are still what the layout wrote.
  if (lp.x == _writtenPosition.x && lp.y == _writtenPosition.y) return;
  RectTransform* p = parentRectTransform();
  // The pivot's place for an anchored position of 0. If the layout gives x = 50 with an anchored x
  // of 20, zero is 30, and a move to 75 makes the anchored x 45.
  Vector2 zero = LayoutPosition(p ? p->rect() : Rect()) - _anchoredPosition;
  _anchoredPosition = Vector2{lp.x, lp.y} - zero;
  _writtenPosition = {lp.x, lp.y};
}

void RectTransform::SetAnchorMin(Vector2 v) {
  _anchorMin = v;
  Relayout();
}
void RectTransform::SetAnchorMax(Vector2 v) {
  _anchorMax = v;
  Relayout();
}
void RectTransform::SetPivot(Vector2 v) {
  _pivot = v;
  Relayout();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  _anchoredPosition = v;
  Relayout();
}
void RectTransform::SetSizeDelta(Vector2 v) {
  _sizeDelta = v;
  Relayout();
}

Vector2 RectTransform::offsetMin() const {
  return _anchoredPosition - Mul(_sizeDelta, _pivot);
}

Vector2 RectTransform::offsetMax() const {
  return _anchoredPosition + Mul(_sizeDelta, Vector2{1, 1} - _pivot);
}

// Moves the lower-left corner and keeps the upper-right one. With size 100, pivot 0.5 and anchored
// position 0, going from -50 to -30 gives size 80 and anchored position 10, so offsetMax stays 50.
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 d = v - offsetMin();
  _sizeDelta -= d;
  _anchoredPosition += Mul(d, Vector2{1, 1} - _pivot);
  Relayout();
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 d = v - offsetMax();
  _sizeDelta += d;
  // The pivot takes its share of the growth, which leaves offsetMin where it was.
  _anchoredPosition += Mul(d, _pivot);
  Relayout();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  // Subtracts the anchored range from the wanted size: 300 units in a parent 800 wide with anchors
  // 0.25 to 0.75 needs a sizeDelta of 300 - 400 = -100.
  RectTransform* p = parentRectTransform();
  Vector2 parentSize = p ? p->rect().size() : Vector2{};
  if (axis == Axis::Horizontal)
    _sizeDelta.x = size - parentSize.x * (_anchorMax.x - _anchorMin.x);
  else
    _sizeDelta.y = size - parentSize.y * (_anchorMax.y - _anchorMin.y);
  Relayout();
}

RectTransform::Affine RectTransform::worldMatrix() const {
  Transform* p = parent();
  auto* rp = Of(p);
  Vector3 lp = localPosition();
  if (rp) {
    // The stored x and y may predate a change of the parent's rectangle, so they are derived
    // again; only z comes from the stored position.
    Vector2 q = LayoutPosition(rp->rect());
    lp = {q.x, q.y, lp.z};
  }
  Affine local = Affine::FromTRS(lp, localRotation(), localScale());
  if (rp) return rp->worldMatrix() * local;
  if (p) return Affine::FromTRS(p->position(), p->rotation(), p->lossyScale()) * local;
  return local;
}

void RectTransform::GetLocalCorners(Vector3 c[4]) const {
  Rect r = rect();
  c[0] = {r.xMin(), r.yMin(), 0};
  c[1] = {r.xMin(), r.yMax(), 0};
  c[2] = {r.xMax(), r.yMax(), 0};
  c[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 c[4]) const {
  GetLocalCorners(c);
  Affine m = worldMatrix();
  for (int i = 0; i < 4; ++i) c[i] = m.Apply(c[i]);
}

Rect RectTransform::screenRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  // Rotation or a negative scale can make any corner the extreme one, so all four are compared.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return Rect::MinMax(x0, y0, x1, y1);
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const {
  return worldMatrix().InverseApply(screen, local);
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
  Vector2 l;
  if (!ScreenPointToLocalPoint(screen, l)) return false;
  Rect r = rect();
  // A negative size swaps the rectangle's edges, so they are put in order first. Points on an edge
  // count as inside.
  float x0 = std::min(r.xMin(), r.xMax()), x1 = std::max(r.xMin(), r.xMax());
  float y0 = std::min(r.yMin(), r.yMax()), y1 = std::max(r.yMin(), r.yMax());
  return l.x >= x0 && l.x <= x1 && l.y >= y0 && l.y <= y1;
}

void RectTransform::UpdateCache(const Rect* parentRect, const Affine& parentWorld) {
  Rect pr = parentRect ? *parentRect : Rect();
  _cachedRect = RectIn(pr, _anchorMin, _anchorMax, _pivot, _sizeDelta);
  Vector3 lp = localPosition();
  // Without a parent rectangle the stored local position stands as it is.
  if (parentRect) {
    Vector2 q = LayoutPosition(pr);
    WriteLayoutPosition(q);
    lp = {q.x, q.y, lp.z};
  }
  _cachedWorld = parentWorld * Affine::FromTRS(lp, localRotation(), localScale());
}

}  // namespace engine
