/*
 * Builds Box2D fixtures from collider geometry and keeps them in place. Build finds the rigid
 * body, computes the map into its frame, fills the scratch list _shapes through MakeShapes and
 * hands it to ApplyShapes, so these calls must stay in that order. Check is the cheap path for a
 * changed transform: it rebuilds only if the body or the map differs, and otherwise at most moves
 * the collider's own static body. Changes to static or kinematic shapes also wake sleeping
 * neighbours.
 */
#include "engine/physics/ColliderShapes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ConvexDecomposition.h"

namespace engine {

namespace {

constexpr float MIN_CIRCLE_RADIUS = 0.5f * b2_linearSlop;

class WakeCallback : public b2QueryCallback {
 public:
  // Returning true keeps the query going. Box2D tests its enlarged broad-phase boxes, so a body
  // slightly outside the box may be woken too.
  bool ReportFixture(b2Fixture* f) override {
    b2Body* b = f->GetBody();
    if (b->GetType() == b2_dynamicBody && !b->IsAwake()) b->SetAwake(true);
    return true;
  }
};

}  // namespace

// Walks from the collider's object up through its parents. A null result is cached like a found
// one, and a Rigidbody2D whose record has no simulation body yet is passed over.
BodyRecord* ColliderShapes::FindBody(ColliderRecord& r) const {
  // Every moving collider asks at every step; the answer only changes with the hierarchy (a
  // new parent, a component added or removed) or with the world's bodies.
  const uint64_t hierarchy = Lifecycle::hierarchyVersion();
  if (r.foundAtHierarchy == hierarchy && r.foundAtBodies == _records.bodiesVersion)
    return r.foundBody;
  r.foundBody = nullptr;
  const detail::ComponentTest<Rigidbody2D> isBody;
  for (Transform* t = r.collider->transform(); t && !r.foundBody; t = t->parent())
    for (const auto& comp : t->gameObject()->components())
      if (auto* rb = isBody(comp.get()))
        if (BodyRecord* b = _records.Body(rb->GetInstanceID()); b && b->body) {
          r.foundBody = b;
          break;
        }
  r.foundAtHierarchy = hierarchy;
  r.foundAtBodies = _records.bodiesVersion;
  return r.foundBody;
}

const LocalGeometry& ColliderShapes::Geometry(ColliderRecord& r) {
  if (r.geometryDirty) {
    r.geometry.Clear();
    r.collider->BuildLocalGeometry(r.geometry);
    r.geometryDirty = false;
  }
  return r.geometry;
}

/// Object-local to body-local map of a collider: the body's frame is its transform's pose.
bool ColliderShapes::ComputeMap(ColliderRecord& r, Transform* bodyTransform, float map[6],
                                Vector2& pos, float& angle) {
  Transform* ct = r.collider->transform();
  Vector3 p3 = bodyTransform->position();
  pos = p3.xy();
  r.bodyRoll.Update(bodyTransform->rotation());
  angle = r.bodyRoll.angle;
  float cs = r.bodyRoll.cosine, sn = r.bodyRoll.sine;
  auto toBody = [&](Vector2 w) {
    // Undoes the body's shift, then its roll: for a body at (2, 0) rolled by 90 degrees, world
    // point (2, 3) becomes (3, 0).
    float dx = w.x - pos.x, dy = w.y - pos.y;
    return Vector2{cs * dx + sn * dy, -sn * dx + cs * dy};
  };
  // The kept images of the local origin and unit points, as TransformPoint gives them.
  const LocalToWorld2D& images = ct->localToWorld2D();
  Vector2 o = toBody(images.origin);
  Vector2 ex = toBody(images.pointX) - o;
  Vector2 ey = toBody(images.pointY) - o;
  // Two columns and a shift: the images of the local x and y axes, then that of the origin. The
  // body's frame has no scale, so the collider's scale ends up in the columns.
  map[0] = ex.x;
  map[1] = ex.y;
  map[2] = ey.x;
  map[3] = ey.y;
  map[4] = o.x;
  map[5] = o.y;
  for (int i = 0; i < 6; ++i)
    if (!Finite(map[i])) return false;
  return Finite(pos) && Finite(angle);
}

// Tolerances grow with the value: an axis entry of 2 may differ by 3e-6, a shift of 100 by about
// 1e-3. The shift gets more room because it comes from subtracting world positions, which loses
// digits.
bool ColliderShapes::SameMap(const float a[6], const float b[6]) {
  for (int i = 0; i < 4; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-6f * (1.0f + std::fabs(a[i]))) return false;
  for (int i = 4; i < 6; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-5f * (1.0f + std::fabs(a[i]))) return false;
  return true;
}

/// Shapes of the collider in body space; returns the reason when something was degenerate.
std::string ColliderShapes::MakeShapes(ColliderRecord& r, const float map[6], bool mapOk) {
  _shapes.clear();
  const LocalGeometry& g = Geometry(r);
  std::string problem = g.problem;
  // _shapes is already empty here, so a map that is not finite yields no shapes at all.
  if (!mapOk) return problem.empty() ? "its transform is not finite" : problem;
  auto apply = [&](Vector2 p) {
    return Vector2{map[0] * p.x + map[2] * p.y + map[4], map[1] * p.x + map[3] * p.y + map[5]};
  };
  size_t wanted = 0;
  Vector2 in[ConvexDecomposition::MAX_VERTICES], out[ConvexDecomposition::MAX_VERTICES];
  uint32_t begin = 0;
  // Each entry is the exclusive end of a polygon's points, and the next polygon begins there: ends
  // 4 and 7 mean points 0 to 3 and 4 to 6.
  for (uint32_t end : g.polygonEnds) {
    ++wanted;
    int n = std::min(static_cast<int>(end - begin), ConvexDecomposition::MAX_VERTICES);
    for (int i = 0; i < n; ++i) in[i] = apply(g.points[begin + static_cast<uint32_t>(i)]);
    begin = end;
    int m = ConvexDecomposition::CleanConvex(in, n, out);
    if (m == 0) continue;  // a sliver at this scale; its neighbours cover the outline
    BodyShape s;
    s.count = m;
    for (int i = 0; i < m; ++i) s.v[i] = B2(out[i]);
    _shapes.push_back(s);
  }
  // A circle cannot become an ellipse, so the longer axis image decides: axes scaled by 2 and 3
  // turn radius 0.5 into 1.5.
  float scale = std::max(std::sqrt(map[0] * map[0] + map[1] * map[1]),
                         std::sqrt(map[2] * map[2] + map[3] * map[3]));
  for (Vector3 circle : g.circles) {
    ++wanted;
    BodyShape s;
    s.circle = true;
    s.center = B2(apply({circle.x, circle.y}));
    s.radius = circle.z * scale;
    // Written as a negation so that a NaN radius is skipped too.
    if (!(s.radius >= MIN_CIRCLE_RADIUS) || !Finite(V2(s.center))) continue;
    _shapes.push_back(s);
  }
  // Losing some of the shapes is accepted silently; only losing all of them is a problem.
  if (problem.empty() && wanted > 0 && _shapes.empty())
    problem = "its shapes have no area at the object's scale";
  return problem;
}

// The casts rely on the caller having checked that the fixture and the shape are of the same kind.
void ColliderShapes::SetShape(b2Fixture* f, const BodyShape& s) {
  if (s.circle) {
    auto* cs = static_cast<b2CircleShape*>(f->GetShape());
    cs->m_p = s.center;
    cs->m_radius = s.radius;
  } else {
    static_cast<b2PolygonShape*>(f->GetShape())->Set(s.v, s.count);
  }
}

b2Fixture* ColliderShapes::CreateFixture(b2Body* body, ColliderRecord& r, const BodyShape& s) {
  b2PolygonShape poly;
  b2CircleShape circle;
  b2FixtureDef def;
  if (s.circle) {
    circle.m_p = s.center;
    circle.m_radius = s.radius;
    def.shape = &circle;
  } else {
    poly.Set(s.v, s.count);
    def.shape = &poly;
  }
  const Collider2D& c = *r.collider;
  // Equal density makes mass follow area, which ApplyMass then scales; triggers add none.
  def.density = c.isTrigger() ? 0.0f : 1.0f;
  def.friction = c.material().friction;
  def.restitution = c.material().bounciness;
  def.isSensor = c.isTrigger();
  // The fixture points at the record itself, so the record must keep its address as long as its
  // fixtures exist.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&r);
  return body->CreateFixture(&def);
}

/// Replaces the collider's fixtures by the shapes made, reshaping existing ones where they fit.
void ColliderShapes::ApplyShapes(ColliderRecord& r, b2Body* body) {
  std::vector<b2Fixture*>& fx = r.fixtures;
  if (r.recreateFixtures) {
    for (b2Fixture* f : fx) body->DestroyFixture(f);
    fx.clear();
    r.recreateFixtures = false;
  }
  // With three fixtures and two shapes, the first two are reshaped or replaced in place, the third
  // is destroyed and the list is cut to two.
  size_t reuse = std::min(fx.size(), _shapes.size());
  bool reshaped = false;
  for (size_t i = 0; i < reuse; ++i) {
    bool isCircle = fx[i]->GetType() == b2Shape::e_circle;
    if (isCircle == _shapes[i].circle) {
      SetShape(fx[i], _shapes[i]);
      reshaped = true;
    } else {
      body->DestroyFixture(fx[i]);
      fx[i] = CreateFixture(body, r, _shapes[i]);
    }
  }
  for (size_t i = _shapes.size(); i < fx.size(); ++i) body->DestroyFixture(fx[i]);
  if (fx.size() > _shapes.size()) fx.resize(_shapes.size());
  for (size_t i = fx.size(); i < _shapes.size(); ++i)
    fx.push_back(CreateFixture(body, r, _shapes[i]));
  // Box2D moves a fixture's broad-phase box only when its body moves.
  if (reshaped) body->SetTransform(body->GetPosition(), body->GetAngle());
}

void ColliderShapes::DestroyFixtures(ColliderRecord& r) {
  if (r.ownBody) {
    // Destroying a body destroys its fixtures as well, so the pointers in r.fixtures are dead
    // until the list is cleared below.
    _world.DestroyBody(r.ownBody);
    r.ownBody = nullptr;
  } else if (BodyRecord* rb = r.attachedTo) {
    if (rb->body)
      for (b2Fixture* f : r.fixtures) rb->body->DestroyFixture(f);
    auto& list = rb->attached;
    list.erase(std::remove(list.begin(), list.end(), &r), list.end());
    // The remaining fixtures must carry the authored mass with a new centre and inertia.
    rb->massDirty = true;
  }
  r.fixtures.clear();
  r.attachedTo = nullptr;
}

// Leaves the box untouched when there are no fixtures, so callers must look at the result first.
bool ColliderShapes::ShapesBox(const ColliderRecord& r, b2AABB& box) {
  bool any = false;
  for (b2Fixture* f : r.fixtures) {
    b2AABB a;
    f->GetShape()->ComputeAABB(&a, f->GetBody()->GetTransform(), 0);
    if (!any)
      box = a;
    else
      box.Combine(a);
    any = true;
  }
  return any;
}

bool ColliderShapes::SomeBodySleeps() {
  if (!_sleepersKnown) {
    _someBodySleeps = false;
    // Every body that can sleep belongs to a rigid body's record; the world's own list also
    // holds a static body for each collider without one.
    for (const auto& rb : _records.bodies) {
      const b2Body* b = rb->body;
      if (b && b->GetType() == b2_dynamicBody && !b->IsAwake()) {
        _someBodySleeps = true;
        break;
      }
    }
    _sleepersKnown = true;
  }
  return _someBodySleeps;
}

void ColliderShapes::Wake(const b2AABB& box) {
  if (!SomeBodySleeps()) return;
  WakeCallback cb;
  _world.QueryAABB(&cb, box);
}

void ColliderShapes::WakeAround(const ColliderRecord& r, const b2AABB* before) {
  if (!SomeBodySleeps()) return;
  b2AABB box;
  bool any = ShapesBox(r, box);
  if (before) {
    if (any)
      box.Combine(*before);
    else
      box = *before;
    any = true;
  }
  if (any) Wake(box);
}

void ColliderShapes::Build(ColliderRecord& r) {
  r.buildPending = false;
  Collider2D& c = *r.collider;
  BodyRecord* rb = FindBody(r);
  // Without a rigid body the collider's own transform is the frame, and the map holds little more
  // than its scale.
  Transform* bt = rb ? rb->rigidbody->transform() : c.transform();
  float map[6];
  Vector2 pos;
  float angle;
  bool mapOk = ComputeMap(r, bt, map, pos, angle);
  std::string problem = MakeShapes(r, map, mapOk);
  if (!problem.empty()) {
    // Logged once per bad spell; a build without problems rearms the warning.
    if (!r.degenerateLogged)
      Log::Warning("physics", PathOf(c) + ": " + problem + "; no shape made for it");
    r.degenerateLogged = true;
  } else {
    r.degenerateLogged = false;
  }

  b2AABB before;
  // Must be measured before the fixtures are destroyed or reshaped, or sleepers resting on the old
  // shape would be missed.
  bool hadShapes = SomeBodySleeps() && ShapesBox(r, before);
  // The collider changed owner: it left its rigid body, joined another, or no longer needs a
  // static body of its own.
  if (r.attachedTo != rb || (rb && r.ownBody)) DestroyFixtures(r);
  b2Body* body;
  if (rb) {
    if (!r.attachedTo) {
      r.attachedTo = rb;
      rb->attached.push_back(&r);
    }
    body = rb->body;
    rb->massDirty = true;
  } else {
    // Shapes exist only if the map was finite, so a new static body never gets a bad pose.
    if (!r.ownBody && !_shapes.empty()) {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = B2(pos);
      def.angle = angle;
      r.ownBody = _world.CreateBody(&def);
    } else if (r.ownBody && mapOk) {
      b2Vec2 bp = r.ownBody->GetPosition();
      if (!Near(V2(bp), pos) || WrapPi(angle - r.ownBody->GetAngle()) != 0.0f)
        r.ownBody->SetTransform(B2(pos), angle);
    }
    body = r.ownBody;
  }
  if (body) {
    ApplyShapes(r, body);
    if (body->GetType() != b2_staticBody)
      body->SetAwake(true);  // a sleeping body keeps old contacts
  }
  if (mapOk) std::copy(map, map + 6, r.map);
  r.syncedVersion = c.transform()->version();
  // A dynamic body was woken above and finds its contacts itself; beside a static or kinematic
  // one, the sleeping neighbours have to be woken.
  if (!rb || rb->rigidbody->bodyType() != RigidbodyType2D::Dynamic)
    WakeAround(r, hadShapes ? &before : nullptr);
}

void ColliderShapes::Check(ColliderRecord& r) {
  Collider2D& c = *r.collider;
  Transform* ct = c.transform();
  uint64_t v = ct->version();
  if (v == r.syncedVersion) return;
  BodyRecord* rb = FindBody(r);
  if (rb != r.attachedTo || (!rb && !r.ownBody)) {
    Build(r);
    return;
  }
  float map[6];
  Vector2 pos;
  float angle;
  bool ok = ComputeMap(r, rb ? rb->rigidbody->transform() : ct, map, pos, angle);
  // The map is relative to the body, so a collider carried along rigidly by its body keeps the
  // same map and its fixtures.
  if (!ok || !SameMap(map, r.map)) {
    Build(r);
    return;
  }
  r.syncedVersion = v;
  if (!rb && r.ownBody) {
    b2Body* b = r.ownBody;
    if (!Near(V2(b->GetPosition()), pos) || std::fabs(WrapPi(angle - b->GetAngle())) > 1e-6f) {
      b2AABB before;
      // Taken before SetTransform, so that bodies at the old place wake as well as those at the
      // new one.
      bool hadShapes = SomeBodySleeps() && ShapesBox(r, before);
      b->SetTransform(B2(pos), angle);
      WakeAround(r, hadShapes ? &before : nullptr);
    }
  }
}

}  // namespace engine
