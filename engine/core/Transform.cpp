/*
 * Holds an object's pose as local values relative to its parent and derives world values by
 * walking up the parent chain. Position, rotation, scale, the 2D map and the version sum are
 * computed on first request and kept, with one bit each in _kept, until MarkChanged drops them for
 * the whole subtree. World-space setters first convert their target through the parent into local
 * values. SetParent also keeps the child and root lists, scene membership and active state in
 * step.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Lifecycle.h"
#include "engine/core/Scene.h"

namespace engine {

QT_DEFINE_COMPONENT(Transform)

Transform::Transform(const Transform& o)
    : Component(o),
      _localPosition(o._localPosition),
      _localRotation(o._localRotation),
      _localScale(o._localScale) {}

Transform::~Transform() = default;

void Transform::Reflect(FieldVisitor& v) {
  QT_FIELD_AS("position", _localPosition);
  QT_FIELD_AS("rotation", _localRotation);
  QT_FIELD_AS("scale", _localScale);
  // Loading writes the fields directly instead of through the setters, so kept world values have
  // to be dropped here.
  if (v.IsLoading()) MarkChanged();
}

void Transform::MarkChanged() {
  ++_version;
  InvalidateWorld();
  OnTransformChanged();
}

// An invalid transform has no valid descendant, so the walk can stop at one: a second move of a
// parent before the next read ends at once.
void Transform::InvalidateWorld() {
  if (_invalid) return;
  _invalid = true;
  _kept = 0;
  for (Transform* c : _children) c->InvalidateWorld();
}

void Transform::Kept(uint8_t bit) const {
  _kept |= bit;
  // Ancestors up to the first valid one are marked too; otherwise a later move of one of them
  // would stop early in InvalidateWorld and leave this value stale. Above a valid ancestor the
  // others are already valid.
  for (const Transform* t = this; t && t->_invalid; t = t->_parent) t->_invalid = false;
}

const LocalToWorld2D& LocalToWorld2D::Of(const Transform& t) {
  return t.localToWorld2D();
}

namespace {

// Three points side by side, one lane each (the fourth lane is unused): each operation below
// is one of TransformPoint's float operations done on all three at once, in the same order, so
// every lane holds exactly the value TransformPoint would give (no fused multiply-adds: the
// engine is built without them, as the scalar code is).
typedef float Lanes __attribute__((vector_size(16)));

}  // namespace

const LocalToWorld2D& Transform::localToWorld2D() const {
  if (!(_kept & KEPT_AFFINE)) {
    // TransformPoint of the origin and the two unit points, walked up the chain together.
    // Moving sprites and colliders ask for this after every move, for chains five deep.
    Lanes px = {0, 1, 0, 0}, py = {0, 0, 1, 0}, pz = {0, 0, 0, 0};
    // Lane 0 carries the image of (0, 0), lane 1 of (1, 0) and lane 2 of (0, 1), so one pass up
    // the chain takes the three points through each local scale, rotation and position.
    for (const Transform* t = this; t; t = t->_parent) {
      const Quaternion q = t->_localRotation;
      // Vector3::Scale(scale, p)
      const Lanes sx = t->_localScale.x * px, sy = t->_localScale.y * py,
                  sz = t->_localScale.z * pz;
      // t = Cross(q, s) * 2
      const Lanes tx = (q.y * sz - q.z * sy) * 2.0f, ty = (q.z * sx - q.x * sz) * 2.0f,
                  tz = (q.x * sy - q.y * sx) * 2.0f;
      // position + (s + t * w + Cross(q, t))
      px = t->_localPosition.x + ((sx + tx * q.w) + (q.y * tz - q.z * ty));
      py = t->_localPosition.y + ((sy + ty * q.w) + (q.z * tx - q.x * tz));
      pz = t->_localPosition.z + ((sz + tz * q.w) + (q.x * ty - q.y * tx));
    }
    const Vector3 o{px[0], py[0], pz[0]}, x{px[1], py[1], pz[1]}, y{px[2], py[2], pz[2]};
    _localToWorld = {o.xy(), (x - o).xy(), (y - o).xy(), o.z, x.xy(), y.xy()};
    Kept(KEPT_AFFINE);
  }
  return _localToWorld;
}

uint64_t Transform::version() const {
  // Asked for every collider at every physics step: kept like the world pose.
  if (!(_kept & KEPT_VERSION)) {
    uint64_t v = 0;
    // The counts only grow, so a change of any transform in the chain raises the sum.
    for (const Transform* t = this; t; t = t->_parent) v += t->_version;
    _chainVersion = v;
    Kept(KEPT_VERSION);
  }
  return _chainVersion;
}

void Transform::SetLocalPosition(Vector3 p) {
  _localPosition = p;
  MarkChanged();
}
void Transform::SetLocalRotation(Quaternion q) {
  _localRotation = q.Normalized();
  MarkChanged();
}
void Transform::SetLocalScale(Vector3 s) {
  _localScale = s;
  MarkChanged();
}

Vector3 Transform::TransformPoint(Vector3 p) const {
  Vector3 q = _localPosition + _localRotation * Vector3::Scale(_localScale, p);
  return _parent ? _parent->TransformPoint(q) : q;
}

// Undoes TransformPoint from the root down: outer parents first, then this position, rotation and
// scale. An axis with scale 0 has no inverse and yields 0.
Vector3 Transform::InverseTransformPoint(Vector3 w) const {
  Vector3 q = _parent ? _parent->InverseTransformPoint(w) : w;
  Vector3 l = _localRotation.Inverse() * (q - _localPosition);
  auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
  return {div(l.x, _localScale.x), div(l.y, _localScale.y), div(l.z, _localScale.z)};
}

Vector3 Transform::position() const {
  if (!_parent) return _localPosition;
  if (!(_kept & KEPT_POSITION)) {
    _worldPosition = _parent->TransformPoint(_localPosition);
    Kept(KEPT_POSITION);
  }
  return _worldPosition;
}

void Transform::SetPosition(Vector3 p) {
  _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
  MarkChanged();
}

Quaternion Transform::rotation() const {
  if (!_parent) return _localRotation;
  if (!(_kept & KEPT_ROTATION)) {
    _worldRotation = (_parent->rotation() * _localRotation).Normalized();
    Kept(KEPT_ROTATION);
  }
  return _worldRotation;
}

void Transform::SetRotation(Quaternion q) {
  _localRotation = (_parent ? _parent->rotation().Inverse() * q : q).Normalized();
  MarkChanged();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::lossyScale() const {
  if (!_parent) return _localScale;
  if (!(_kept & KEPT_SCALE)) {
    // Multiplied from here upwards, as always, so the kept value is the one computed before.
    Vector3 s = _localScale;
    for (const Transform* t = _parent; t; t = t->_parent) s = Vector3::Scale(s, t->_localScale);
    _lossyScale = s;
    Kept(KEPT_SCALE);
  }
  return _lossyScale;
}

void Transform::Rotate(Vector3 eulerDeg, Space space) {
  Quaternion q = Quaternion::Euler(eulerDeg);
  // Multiplying on the right turns about the transform's own axes, on the left about the world's.
  if (space == Space::Self)
    SetLocalRotation(_localRotation * q);
  else
    SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float angleDeg, Space space) {
  Quaternion q = Quaternion::AngleAxis(angleDeg, axis);
  if (space == Space::Self)
    SetLocalRotation(_localRotation * q);
  else
    SetRotation(q * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angleDeg) {
  Quaternion q = Quaternion::AngleAxis(angleDeg, axis);
  Vector3 p = position();
  // The offset from the point is turned and added back: p (2, 0, 0) about (1, 0, 0) by 90 degrees
  // round z has the offset (1, 0, 0), turned to (0, 1, 0), and lands on (1, 1, 0).
  SetPosition(point + q * (p - point));
  SetRotation(q * rotation());
}

void Transform::Translate(Vector3 d, Space space) {
  // Self turns d by the world rotation but does not scale it, so a distance of 1 stays 1 in the
  // world.
  if (space == Space::Self)
    SetPosition(position() + TransformDirection(d));
  else
    SetPosition(position() + d);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->_parent) t = t->_parent;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* t) const {
  // Starts at this transform itself, so it counts as its own child; SetParent relies on that to
  // refuse a transform as its own parent.
  for (const Transform* p = this; p; p = p->_parent)
    if (p == t) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  GameObject* go = gameObject();
  // Read before the links change, while these still give the old world pose.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();

  Scene* scene = go->scene();
  if (_parent) {
    auto& c = _parent->_children;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  } else if (scene) {
    auto& r = scene->_roots;
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
  }
  _parent = parent;
  if (parent) {
    parent->_children.push_back(this);
    Scene* ps = parent->gameObject()->scene();
    if (ps != scene) Lifecycle::MoveToScene(go, ps);
  } else if (scene) {
    scene->_roots.push_back(this);
  }

  if (worldPositionStays) {
    _localPosition = parent ? parent->InverseTransformPoint(wp) : wp;
    _localRotation = (parent ? parent->rotation().Inverse() * wr : wr).Normalized();
    Vector3 ps = parent ? parent->lossyScale() : Vector3{1, 1, 1};
    // A world scale of 6 under a parent scale of 2 gives 3; under a parent scale of 0 the world
    // scale is taken over unchanged.
    auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
    _localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  // version() now sums another chain, which may hold smaller counts. Leaving a root parent at 40
  // with an own count of 1 takes the sum from 41 to 1002 instead of down.
  _version += 1000;
  Lifecycle::HierarchyChanged();
  MarkChanged();

  // Without a parent the object counts as having an active one, unless it is a template, which
  // therefore stays inactive.
  bool parentActive = parent ? parent->gameObject()->activeInHierarchy() : !go->isTemplate();
  bool now = go->activeSelf() && parentActive;
  if (now != go->activeInHierarchy()) {
    if (now)
      Lifecycle::ActivateHierarchy(go);
    else
      Lifecycle::DeactivateHierarchy(go);
  }
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = nullptr;
  if (_parent)
    list = &_parent->_children;
  else if (gameObject() && gameObject()->scene())
    list = &gameObject()->scene()->_roots;
  if (!list) return 0;
  auto it = std::find(list->begin(), list->end(), this);
  return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
  std::vector<Transform*>* list = nullptr;
  if (_parent)
    list = &_parent->_children;
  else if (gameObject() && gameObject()->scene())
    list = &gameObject()->scene()->_roots;
  if (!list) return;
  Lifecycle::HierarchyChanged();
  list->erase(std::remove(list->begin(), list->end(), this), list->end());
  // Clamped after the removal, so the index counts places without this transform: moving A to 1 in
  // A, B, C gives B, A, C.
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, this);
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(1 << 30);
}

Transform* Transform::Find(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (Transform* c : _children) {
    // Siblings may share a name: if the first "A" has no "B" below it, the search for "A/B" goes
    // on to the next "A".
    if (c->gameObject()->name() != head) continue;
    if (slash == std::string::npos) return c;
    if (Transform* r = c->Find(path.substr(slash + 1))) return r;
  }
  return nullptr;
}

}  // namespace engine
