#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/ConvexDecomposition.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

constexpr int VELOCITY_ITERATIONS = 8;
constexpr int POSITION_ITERATIONS = 3;
constexpr float MIN_CIRCLE_RADIUS = 0.5f * b2_linearSlop;

bool Finite(float v) {
  return std::isfinite(v);
}
bool Finite(Vector2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
bool Finite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

b2Vec2 B2(Vector2 v) {
  return {v.x, v.y};
}
Vector2 V2(b2Vec2 v) {
  return {v.x, v.y};
}

float RollRadians(const Quaternion& q) {
  Vector3 r = q * Vector3{1, 0, 0};
  return std::atan2(r.y, r.x);
}

float WrapPi(float a) {
  a = std::remainder(a, 2.0f * Mathf::PI);
  return a;
}

bool Near(Vector2 a, Vector2 b) {
  float scale = 1.0f + std::max(std::fabs(a.x) + std::fabs(a.y), std::fabs(b.x) + std::fabs(b.y));
  return std::fabs(a.x - b.x) <= 1e-6f * scale && std::fabs(a.y - b.y) <= 1e-6f * scale;
}

b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic:
      return b2_kinematicBody;
    case RigidbodyType2D::Static:
      return b2_staticBody;
    case RigidbodyType2D::Dynamic:
      break;
  }
  return b2_dynamicBody;
}

Collider2D* ColliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

std::string PathOf(const Component* c) {
  return c->gameObject() ? c->gameObject()->Path() : c->name();
}

bool Less(ObjectId a, ObjectId b) {
  return a.index != b.index ? a.index < b.index : a.generation < b.generation;
}

struct PairKey {
  ObjectId a, b;  // a sorts before b
  bool operator==(const PairKey&) const = default;
};

struct PairKeyHash {
  size_t operator()(const PairKey& k) const {
    uint64_t x = (static_cast<uint64_t>(k.a.index) << 32) ^ k.a.generation;
    uint64_t y = (static_cast<uint64_t>(k.b.index) << 32) ^ k.b.generation;
    x ^= y + 0x9e3779b97f4a7c15ull + (x << 6) + (x >> 2);
    return static_cast<size_t>(x);
  }
};

PairKey KeyOf(const Collider2D* p, const Collider2D* q) {
  ObjectId a = p->GetInstanceID(), b = q->GetInstanceID();
  return Less(a, b) ? PairKey{a, b} : PairKey{b, a};
}

/// A pair of colliders touching (or overlapping, for triggers), over all their shapes.
struct Pair {
  PairKey key;
  Collider2D* a = nullptr;  // the collider of key.a
  Collider2D* b = nullptr;
  bool trigger = false;
  bool reported = false;               // its enter has gone out
  uint64_t stamp = 0;                  // last step it touched
  std::vector<ContactPoint2D> points;  // as `a` sees them
};

enum class Kind { TriggerEnter, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };

/// A shape in body space, ready for Box2D.
struct BodyShape {
  bool circle = false;
  int count = 0;
  b2Vec2 v[b2_maxPolygonVertices];
  b2Vec2 center{0, 0};
  float radius = 0;
};

class WakeCallback : public b2QueryCallback {
 public:
  bool ReportFixture(b2Fixture* f) override {
    b2Body* b = f->GetBody();
    if (b->GetType() == b2_dynamicBody && !b->IsAwake()) b->SetAwake(true);
    return true;
  }
};

class OverlapCallback : public b2QueryCallback {
 public:
  b2CircleShape circle;
  b2Transform identity;
  uint32_t mask = 0;
  bool hitTriggers = true;
  bool all = false;
  Collider2D* first = nullptr;
  std::vector<Collider2D*>* out = nullptr;

  OverlapCallback() { identity.SetIdentity(); }
  bool ReportFixture(b2Fixture* f) override {
    Collider2D* c = ColliderOf(f);
    int layer = c->gameObject()->layer();
    if (((mask >> layer) & 1u) == 0) return true;
    if (f->IsSensor() && !hitTriggers) return true;
    if (!b2TestOverlap(&circle, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform()))
      return true;
    if (!all) {
      first = c;
      return false;
    }
    if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
    return true;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl : public b2ContactFilter {
  explicit Impl(PhysicsWorld& o) : owner(o), world(B2(Physics2D::gravity())) {
    world.SetContactFilter(this);
  }

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    return Physics2D::LayersCollide(ColliderOf(fa)->gameObject()->layer(),
                                    ColliderOf(fb)->gameObject()->layer());
  }

  PhysicsWorld& owner;
  b2World world;
  std::vector<Collider2D*> colliders;
  std::vector<Rigidbody2D*> bodies;
  std::vector<ObjectId> pending;  // colliders whose shapes wait to be made
  std::vector<Pair> pairs;
  std::unordered_map<PairKey, size_t, PairKeyHash> pairIndex;
  uint64_t steps = 0;
  uint64_t matrixVersion = Physics2D::collisionMatrixVersion();
  uint64_t pairRemovals = 0;  // bumps whenever a pair ends outside the step's own bookkeeping

  // Scratch, kept to avoid allocating every step.
  std::vector<BodyShape> shapes;
  std::vector<ObjectId> idStack;
  std::vector<std::unique_ptr<Collision2D>> collisionStack;
  size_t collisionDepth = 0;
  std::vector<Pair> ended;
  std::vector<PairKey> enters, stays;

  // ----- pairs -----

  Pair* FindPair(const PairKey& k) {
    auto it = pairIndex.find(k);
    return it == pairIndex.end() ? nullptr : &pairs[it->second];
  }

  void ErasePair(size_t i) {
    pairIndex.erase(pairs[i].key);
    if (i + 1 != pairs.size()) {
      pairs[i] = std::move(pairs.back());
      pairIndex[pairs[i].key] = i;
    }
    pairs.pop_back();
  }

  // ----- reports -----

  Collision2D& PushCollision() {
    if (collisionDepth == collisionStack.size())
      collisionStack.push_back(std::make_unique<Collision2D>());
    return *collisionStack[collisionDepth++];
  }

  static void FillCollision(Collision2D& c, Collider2D* self, Collider2D* other,
                            const std::vector<ContactPoint2D>* points, bool flip) {
    c.collider = Handle<Collider2D>(self);
    c.otherCollider = Handle<Collider2D>(other);
    c.gameObject = Handle<GameObject>(other->gameObject());
    c.otherRigidbody = Handle<Rigidbody2D>(other->_attachedTo);
    c.contacts.clear();
    if (!points) return;
    c.contacts.assign(points->begin(), points->end());
    if (flip)
      for (ContactPoint2D& p : c.contacts) p.normal = -p.normal;
  }

  /// Calls every live component of `self`'s object; stops when the object, the other collider
  /// or (for `pair`) the pair itself goes away during the calls.
  void DeliverTo(Kind kind, Collider2D* self, ObjectId otherId, const Collision2D* collision,
                 const PairKey* pair) {
    GameObject* go = self->gameObject();
    if (!go || go->IsDestroyRequested()) return;
    ObjectId goId = go->GetInstanceID();
    size_t base = idStack.size();
    for (const auto& comp : go->components()) idStack.push_back(comp->GetInstanceID());
    size_t end = idStack.size();
    uint64_t removals = pairRemovals;
    for (size_t k = base; k < end; ++k) {
      auto* g = static_cast<GameObject*>(Object::Resolve(goId));
      if (!g || g->IsDestroyRequested()) break;
      auto* other = static_cast<Collider2D*>(Object::Resolve(otherId));
      if (!other) break;
      if (pair && removals != pairRemovals) {
        removals = pairRemovals;
        if (!FindPair(*pair)) break;
      }
      auto* comp = static_cast<Component*>(Object::Resolve(idStack[k]));
      if (!comp || comp->IsDestroyRequested() || !comp->awoken()) continue;
      switch (kind) {
        case Kind::TriggerEnter:
          comp->OnTriggerEnter2D(*other);
          break;
        case Kind::TriggerExit:
          comp->OnTriggerExit2D(*other);
          break;
        case Kind::CollisionEnter:
          comp->OnCollisionEnter2D(*collision);
          break;
        case Kind::CollisionStay:
          comp->OnCollisionStay2D(*collision);
          break;
        case Kind::CollisionExit:
          comp->OnCollisionExit2D(*collision);
          break;
      }
    }
    idStack.resize(base);
  }

  /// Both sides of one pair report; the colliders must be alive when called.
  void DeliverPair(Kind kind, const PairKey& key, Collider2D* a, Collider2D* b,
                   const std::vector<ContactPoint2D>* points, bool checkPair) {
    bool collision =
        kind == Kind::CollisionEnter || kind == Kind::CollisionStay || kind == Kind::CollisionExit;
    Collision2D* ca = nullptr;
    Collision2D* cb = nullptr;
    size_t depth = collisionDepth;
    if (collision) {
      // Both views are filled before any handler runs: handlers may change the pair list.
      ca = &PushCollision();
      cb = &PushCollision();
      FillCollision(*ca, a, b, points, false);
      FillCollision(*cb, b, a, points, true);
    }
    ObjectId ida = key.a, idb = key.b;
    const PairKey* check = checkPair ? &key : nullptr;
    DeliverTo(kind, a, idb, ca, check);
    if (Object::Resolve(idb) && Object::Resolve(ida) && (!checkPair || FindPair(key)))
      DeliverTo(kind, b, ida, cb, check);
    collisionDepth = depth;
  }

  void DeliverEnded(const std::vector<Pair>& list) {
    for (const Pair& p : list) {
      if (!p.reported) continue;
      auto* a = static_cast<Collider2D*>(Object::Resolve(p.key.a));
      auto* b = static_cast<Collider2D*>(Object::Resolve(p.key.b));
      if (!a || !b) continue;
      DeliverPair(p.trigger ? Kind::TriggerExit : Kind::CollisionExit, p.key, a, b, nullptr, false);
    }
  }

  // ----- shapes -----

  Rigidbody2D* FindBody(Collider2D* c) {
    for (Transform* t = c->transform(); t; t = t->parent())
      for (const auto& comp : t->gameObject()->components())
        if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()))
          if (rb->_world == &owner && rb->_body) return rb;
    return nullptr;
  }

  /// Object-local to body-local map of a collider: the body's frame is its transform's pose.
  static bool ComputeMap(Collider2D* c, Transform* bodyTransform, float map[6], Vector2& pos,
                         float& angle) {
    Transform* ct = c->transform();
    Vector3 p3 = bodyTransform->position();
    pos = p3.xy();
    angle = RollRadians(bodyTransform->rotation());
    float cs = std::cos(angle), sn = std::sin(angle);
    auto toBody = [&](Vector3 w) {
      float dx = w.x - pos.x, dy = w.y - pos.y;
      return Vector2{cs * dx + sn * dy, -sn * dx + cs * dy};
    };
    Vector2 o = toBody(ct->TransformPoint({0, 0, 0}));
    Vector2 ex = toBody(ct->TransformPoint({1, 0, 0})) - o;
    Vector2 ey = toBody(ct->TransformPoint({0, 1, 0})) - o;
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

  static bool SameMap(const float a[6], const float b[6]) {
    for (int i = 0; i < 4; ++i)
      if (std::fabs(a[i] - b[i]) > 1e-6f * (1.0f + std::fabs(a[i]))) return false;
    for (int i = 4; i < 6; ++i)
      if (std::fabs(a[i] - b[i]) > 1e-5f * (1.0f + std::fabs(a[i]))) return false;
    return true;
  }

  /// Shapes of `c` in body space; returns the reason when something was degenerate.
  std::string MakeShapes(Collider2D* c, const float map[6], bool mapOk) {
    shapes.clear();
    const Collider2D::LocalGeometry& g = c->Geometry();
    std::string problem = g.problem;
    if (!mapOk) return problem.empty() ? "its transform is not finite" : problem;
    auto apply = [&](Vector2 p) {
      return Vector2{map[0] * p.x + map[2] * p.y + map[4], map[1] * p.x + map[3] * p.y + map[5]};
    };
    size_t wanted = 0;
    Vector2 in[ConvexDecomposition::MAX_VERTICES], out[ConvexDecomposition::MAX_VERTICES];
    uint32_t begin = 0;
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
      shapes.push_back(s);
    }
    float scale = std::max(std::sqrt(map[0] * map[0] + map[1] * map[1]),
                           std::sqrt(map[2] * map[2] + map[3] * map[3]));
    for (Vector3 circle : g.circles) {
      ++wanted;
      BodyShape s;
      s.circle = true;
      s.center = B2(apply({circle.x, circle.y}));
      s.radius = circle.z * scale;
      if (!(s.radius >= MIN_CIRCLE_RADIUS) || !Finite(V2(s.center))) continue;
      shapes.push_back(s);
    }
    if (problem.empty() && wanted > 0 && shapes.empty())
      problem = "its shapes have no area at the object's scale";
    return problem;
  }

  static void SetShape(b2Fixture* f, const BodyShape& s) {
    if (s.circle) {
      auto* cs = static_cast<b2CircleShape*>(f->GetShape());
      cs->m_p = s.center;
      cs->m_radius = s.radius;
    } else {
      static_cast<b2PolygonShape*>(f->GetShape())->Set(s.v, s.count);
    }
  }

  b2Fixture* CreateFixture(b2Body* body, Collider2D* c, const BodyShape& s) {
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
    def.density = c->_isTrigger ? 0.0f : 1.0f;
    def.friction = c->_material.friction;
    def.restitution = c->_material.bounciness;
    def.isSensor = c->_isTrigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(c);
    return body->CreateFixture(&def);
  }

  /// Replaces the collider's fixtures by `shapes`, reshaping existing ones where they fit.
  void ApplyShapes(Collider2D* c, b2Body* body) {
    std::vector<b2Fixture*>& fx = c->_fixtures;
    if (c->_recreateFixtures) {
      for (b2Fixture* f : fx) body->DestroyFixture(f);
      fx.clear();
      c->_recreateFixtures = false;
    }
    size_t reuse = std::min(fx.size(), shapes.size());
    bool reshaped = false;
    for (size_t i = 0; i < reuse; ++i) {
      bool isCircle = fx[i]->GetType() == b2Shape::e_circle;
      if (isCircle == shapes[i].circle) {
        SetShape(fx[i], shapes[i]);
        reshaped = true;
      } else {
        body->DestroyFixture(fx[i]);
        fx[i] = CreateFixture(body, c, shapes[i]);
      }
    }
    for (size_t i = shapes.size(); i < fx.size(); ++i) body->DestroyFixture(fx[i]);
    if (fx.size() > shapes.size()) fx.resize(shapes.size());
    for (size_t i = fx.size(); i < shapes.size(); ++i)
      fx.push_back(CreateFixture(body, c, shapes[i]));
    // Box2D moves a fixture's broad-phase box only when its body moves.
    if (reshaped) body->SetTransform(body->GetPosition(), body->GetAngle());
  }

  void DestroyFixtures(Collider2D* c) {
    if (c->_ownBody) {
      world.DestroyBody(c->_ownBody);
      c->_ownBody = nullptr;
    } else if (Rigidbody2D* rb = c->_attachedTo) {
      if (rb->_body)
        for (b2Fixture* f : c->_fixtures) rb->_body->DestroyFixture(f);
      auto& list = rb->_attached;
      list.erase(std::remove(list.begin(), list.end(), c), list.end());
      rb->_massDirty = true;
    }
    c->_fixtures.clear();
    c->_attachedTo = nullptr;
  }

  /// World box around the collider's shapes; false when it has none.
  static bool ShapesBox(const Collider2D* c, b2AABB& box) {
    bool any = false;
    for (b2Fixture* f : c->_fixtures) {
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

  /// Box2D leaves contacts of sleeping bodies alone, so a shape that appears, changes or moves
  /// next to one would go unnoticed: wake what lies where the shapes were and now are.
  void WakeAround(const Collider2D* c, const b2AABB* before = nullptr) {
    b2AABB box;
    bool any = ShapesBox(c, box);
    if (before) {
      if (any)
        box.Combine(*before);
      else
        box = *before;
      any = true;
    }
    if (!any) return;
    WakeCallback cb;
    world.QueryAABB(&cb, box);
  }

  void BuildCollider(Collider2D* c) {
    c->_buildPending = false;
    Rigidbody2D* rb = FindBody(c);
    Transform* bt = rb ? rb->transform() : c->transform();
    float map[6];
    Vector2 pos;
    float angle;
    bool mapOk = ComputeMap(c, bt, map, pos, angle);
    std::string problem = MakeShapes(c, map, mapOk);
    if (!problem.empty()) {
      if (!c->_degenerateLogged)
        Log::Warning("physics", PathOf(c) + ": " + problem + "; no shape made for it");
      c->_degenerateLogged = true;
    } else {
      c->_degenerateLogged = false;
    }

    b2AABB before;
    bool hadShapes = ShapesBox(c, before);
    if (c->_attachedTo != rb || (rb && c->_ownBody)) DestroyFixtures(c);
    b2Body* body;
    if (rb) {
      if (!c->_attachedTo) {
        c->_attachedTo = rb;
        rb->_attached.push_back(c);
      }
      body = rb->_body;
      rb->_massDirty = true;
    } else {
      if (!c->_ownBody && !shapes.empty()) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = B2(pos);
        def.angle = angle;
        c->_ownBody = world.CreateBody(&def);
      } else if (c->_ownBody && mapOk) {
        b2Vec2 bp = c->_ownBody->GetPosition();
        if (!Near(V2(bp), pos) || WrapPi(angle - c->_ownBody->GetAngle()) != 0.0f)
          c->_ownBody->SetTransform(B2(pos), angle);
      }
      body = c->_ownBody;
    }
    if (body) {
      ApplyShapes(c, body);
      if (body->GetType() != b2_staticBody)
        body->SetAwake(true);  // a sleeping body keeps old contacts
    }
    if (mapOk) std::copy(map, map + 6, c->_map);
    c->_syncedVersion = c->transform()->version();
    if (!rb || rb->_bodyType != RigidbodyType2D::Dynamic)
      WakeAround(c, hadShapes ? &before : nullptr);
  }

  /// Before a step: follows a transform moved (or rescaled) by game code.
  void CheckCollider(Collider2D* c) {
    Transform* ct = c->transform();
    uint64_t v = ct->version();
    if (v == c->_syncedVersion) return;
    Rigidbody2D* rb = FindBody(c);
    if (rb != c->_attachedTo || (!rb && !c->_ownBody)) {
      BuildCollider(c);
      return;
    }
    float map[6];
    Vector2 pos;
    float angle;
    bool ok = ComputeMap(c, rb ? rb->transform() : ct, map, pos, angle);
    if (!ok || !SameMap(map, c->_map)) {
      BuildCollider(c);
      return;
    }
    c->_syncedVersion = v;
    if (!rb && c->_ownBody) {
      b2Body* b = c->_ownBody;
      if (!Near(V2(b->GetPosition()), pos) || std::fabs(WrapPi(angle - b->GetAngle())) > 1e-6f) {
        b2AABB before;
        bool hadShapes = ShapesBox(c, before);
        b->SetTransform(B2(pos), angle);
        WakeAround(c, hadShapes ? &before : nullptr);
      }
    }
  }

  void BuildPendingNow() {
    if (!pending.empty()) {
      // Building never adds to the list, but keep indices stable anyway.
      for (size_t i = 0; i < pending.size(); ++i) {
        auto* c = static_cast<Collider2D*>(Object::Resolve(pending[i]));
        if (c && c->_world == &owner && c->_buildPending) BuildCollider(c);
      }
      pending.clear();
    }
    for (Rigidbody2D* rb : bodies)
      if (rb->_massDirty) ApplyMass(rb);
  }

  // ----- bodies -----

  void ApplySettings(Rigidbody2D* rb) {
    b2Body* b = rb->_body;
    b2BodyType type = ToB2(rb->_bodyType);
    if (b->GetType() != type) {
      b->SetType(type);
      rb->_following = false;
    }
    b->SetLinearDamping(rb->_drag);
    b->SetAngularDamping(rb->_angularDrag);
    b->SetGravityScale(rb->_gravityScale);
    b->SetFixedRotation(HasConstraint(rb->_constraints, RigidbodyConstraints2D::FreezeRotation));
    b->SetBullet(rb->_collisionDetection == CollisionDetectionMode2D::Continuous);
    if (b->IsEnabled() != rb->_simulated) b->SetEnabled(rb->_simulated);
    rb->_massDirty = true;
  }

  /// Box2D derives mass from density; scale it to the authored mass, keeping its spread.
  static void ApplyMass(Rigidbody2D* rb) {
    rb->_massDirty = false;
    b2Body* b = rb->_body;
    if (!b || b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    float m = rb->_mass;
    float c2 = b2Dot(md.center, md.center);
    if (md.mass > 0.0f && b->GetFixtureList()) {
      float inertia = (md.I - md.mass * c2) * (m / md.mass);
      md.I = inertia > 0.0f ? inertia + m * c2 : 0.0f;
    } else {
      md.center.SetZero();
      md.I = 0.0f;
    }
    md.mass = m;
    if (md.I > 0.0f && !(md.I - m * b2Dot(md.center, md.center) > 0.0f)) md.I = 0.0f;
    b->SetMassData(&md);
  }

  void SyncBody(Rigidbody2D* rb, float dt) {
    b2Body* b = rb->_body;
    Transform* t = rb->transform();
    uint64_t v = t->version();
    bool follow = false;
    if (v != rb->_syncedVersion) {
      rb->_syncedVersion = v;
      Vector3 p3 = t->position();
      float a = RollRadians(t->rotation());
      if (!Finite(p3) || !Finite(a)) {
        Log::Warning("physics", PathOf(rb) + ": refused non-finite position (" +
                                    std::to_string(p3.x) + ", " + std::to_string(p3.y) + ")");
        rb->_forceWrite = rb->_bodyType == RigidbodyType2D::Dynamic;
      } else {
        rb->_poseZ = p3.z;
        Vector2 p = p3.xy();
        bool moved = !Near(p, rb->_posePosition) || std::fabs(WrapPi(a - rb->_poseAngle)) > 1e-6f;
        if (moved) {
          if (b->GetType() == b2_kinematicBody && b->IsEnabled() && dt > 0.0f) {
            // Move there during the step, so it pushes what it meets; placed exactly afterwards.
            b2Vec2 cur = b->GetPosition();
            b->SetLinearVelocity({(p.x - cur.x) / dt, (p.y - cur.y) / dt});
            b->SetAngularVelocity(WrapPi(a - b->GetAngle()) / dt);
            follow = true;
          } else {
            std::vector<b2AABB> before;
            if (b->GetType() != b2_dynamicBody)
              for (Collider2D* c : rb->_attached) {
                b2AABB box;
                if (ShapesBox(c, box)) before.push_back(box);
              }
            b->SetTransform(B2(p), a);
            if (b->GetType() == b2_dynamicBody) {
              b->SetAwake(true);
            } else {
              for (const b2AABB& box : before) {
                WakeCallback cb;
                world.QueryAABB(&cb, box);
              }
              for (Collider2D* c : rb->_attached) WakeAround(c);
            }
          }
          rb->_posePosition = p;
          rb->_poseAngle = a;
        }
      }
    }
    if (!follow && rb->_following) {
      b->SetLinearVelocity({0, 0});
      b->SetAngularVelocity(0);
    }
    rb->_following = follow;
    if (b->GetType() == b2_dynamicBody) {
      // Box2D's fixed rotation only drops the inertia; a set spin would still turn the body.
      if (HasConstraint(rb->_constraints, RigidbodyConstraints2D::FreezeRotation))
        b->SetAngularVelocity(0);
      bool fx = HasConstraint(rb->_constraints, RigidbodyConstraints2D::FreezePositionX);
      bool fy = HasConstraint(rb->_constraints, RigidbodyConstraints2D::FreezePositionY);
      if (fx || fy) {
        rb->_frozenPosition = V2(b->GetPosition());
        b2Vec2 vel = b->GetLinearVelocity();
        b->SetLinearVelocity({fx ? 0.0f : vel.x, fy ? 0.0f : vel.y});
      }
    }
  }

  void WriteBack(Rigidbody2D* rb) {
    b2Body* b = rb->_body;
    if (rb->_following) {
      b2Vec2 p = b->GetPosition();
      if (!Near(V2(p), rb->_posePosition) || b->GetAngle() != rb->_poseAngle)
        b->SetTransform(B2(rb->_posePosition), rb->_poseAngle);
      return;
    }
    if (b->GetType() == b2_staticBody || (!b->IsEnabled() && !rb->_forceWrite)) return;
    if (b->GetType() == b2_dynamicBody && b->IsEnabled()) {
      bool fx = HasConstraint(rb->_constraints, RigidbodyConstraints2D::FreezePositionX);
      bool fy = HasConstraint(rb->_constraints, RigidbodyConstraints2D::FreezePositionY);
      if (fx || fy) {
        b2Vec2 p = b->GetPosition(), vel = b->GetLinearVelocity();
        b2Vec2 q{fx ? rb->_frozenPosition.x : p.x, fy ? rb->_frozenPosition.y : p.y};
        if (q.x != p.x || q.y != p.y) b->SetTransform(q, b->GetAngle());
        b->SetLinearVelocity({fx ? 0.0f : vel.x, fy ? 0.0f : vel.y});
      }
    }
    b2Vec2 p = b->GetPosition();
    float a = b->GetAngle();
    bool moved = p.x != rb->_posePosition.x || p.y != rb->_posePosition.y;
    bool turned = a != rb->_poseAngle;
    if (!moved && !turned && !rb->_forceWrite) return;
    Transform* t = rb->transform();
    t->SetPosition({p.x, p.y, rb->_poseZ});
    if (turned || rb->_forceWrite) t->SetRotation(Quaternion::RollDeg(a * Mathf::Rad2Deg));
    rb->_posePosition = V2(p);
    rb->_poseAngle = a;
    rb->_forceWrite = false;
    rb->_syncedVersion = t->version();
    for (Collider2D* c : rb->_attached) c->_syncedVersion = c->transform()->version();
  }

  // ----- reports -----

  void GatherContacts() {
    uint64_t stamp = steps;
    for (b2Contact* ct = world.GetContactList(); ct; ct = ct->GetNext()) {
      if (!ct->IsTouching() || !ct->IsEnabled()) continue;
      b2Fixture* fa = ct->GetFixtureA();
      b2Fixture* fb = ct->GetFixtureB();
      Collider2D* ca = ColliderOf(fa);
      Collider2D* cb = ColliderOf(fb);
      PairKey key = KeyOf(ca, cb);
      Pair* p = FindPair(key);
      if (!p) {
        pairIndex.emplace(key, pairs.size());
        pairs.emplace_back();
        p = &pairs.back();
        p->key = key;
        p->a = key.a == ca->GetInstanceID() ? ca : cb;
        p->b = p->a == ca ? cb : ca;
        p->trigger = ca->_isTrigger || cb->_isTrigger;
      }
      if (p->stamp != stamp) {
        p->stamp = stamp;
        p->points.clear();
      }
      if (p->trigger || fa->IsSensor() || fb->IsSensor()) continue;
      int n = ct->GetManifold()->pointCount;
      if (n == 0) continue;
      b2WorldManifold wm;
      ct->GetWorldManifold(&wm);
      // The manifold normal points from A to B; `a` wants it pointing toward itself.
      Vector2 normal = V2(wm.normal);
      if (p->a == ca) normal = -normal;
      for (int i = 0; i < n; ++i)
        p->points.push_back({V2(wm.points[i]), normal, wm.separations[i]});
    }
  }

  void Report() {
    uint64_t stamp = steps;
    ended.clear();
    enters.clear();
    stays.clear();
    for (size_t i = pairs.size(); i-- > 0;) {
      if (pairs[i].stamp != stamp) {
        ended.push_back(std::move(pairs[i]));
        ErasePair(i);
      }
    }
    std::reverse(ended.begin(), ended.end());
    for (const Pair& p : pairs) {
      if (!p.reported) enters.push_back(p.key);
      if (!p.trigger) stays.push_back(p.key);
    }
    // Handlers below may end more pairs (those report their own exits), so the lists hold
    // keys and every pair is looked up again before it reports.
    DeliverEnded(ended);
    for (const PairKey& k : enters) {
      Pair* p = FindPair(k);
      if (!p || p->reported) continue;
      p->reported = true;
      DeliverPair(p->trigger ? Kind::TriggerEnter : Kind::CollisionEnter, k, p->a, p->b, &p->points,
                  true);
    }
    for (const PairKey& k : stays) {
      Pair* p = FindPair(k);
      if (!p || !p->reported || p->stamp != stamp) continue;
      DeliverPair(Kind::CollisionStay, k, p->a, p->b, &p->points, true);
    }
  }
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : _scene(scene), _impl(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  // The b2World frees every body and fixture; components that outlive it only forget them.
  for (Collider2D* c : _impl->colliders) {
    c->_world = nullptr;
    c->_ownBody = nullptr;
    c->_attachedTo = nullptr;
    c->_fixtures.clear();
    c->_buildPending = false;
  }
  for (Rigidbody2D* rb : _impl->bodies) {
    rb->_world = nullptr;
    rb->_body = nullptr;
    rb->_attached.clear();
  }
}

uint64_t PhysicsWorld::stepCount() const {
  return _impl->steps;
}
size_t PhysicsWorld::touchingPairCount() const {
  return _impl->pairs.size();
}

void PhysicsWorld::AddCollider(Collider2D* c) {
  Impl& m = *_impl;
  c->_world = this;
  c->_worldIndex = m.colliders.size();
  m.colliders.push_back(c);
  ColliderChanged(c);
}

void PhysicsWorld::RemoveCollider(Collider2D* c, bool report) {
  Impl& m = *_impl;
  m.DestroyFixtures(c);
  size_t i = c->_worldIndex;
  if (i < m.colliders.size() && m.colliders[i] == c) {
    m.colliders[i] = m.colliders.back();
    m.colliders[i]->_worldIndex = i;
    m.colliders.pop_back();
  }
  c->_world = nullptr;
  c->_buildPending = false;
  std::vector<Pair> ended;
  ObjectId id = c->GetInstanceID();
  for (size_t k = m.pairs.size(); k-- > 0;) {
    if (m.pairs[k].key.a == id || m.pairs[k].key.b == id) {
      ended.push_back(std::move(m.pairs[k]));
      m.ErasePair(k);
    }
  }
  if (ended.empty()) return;
  ++m.pairRemovals;
  if (report) m.DeliverEnded(ended);
}

void PhysicsWorld::ColliderChanged(Collider2D* c) {
  if (c->_buildPending) return;
  c->_buildPending = true;
  _impl->pending.push_back(c->GetInstanceID());
}

void PhysicsWorld::ColliderLayerChanged(Collider2D* c) {
  for (b2Fixture* f : c->_fixtures) f->Refilter();
  _impl->WakeAround(c);
}

void PhysicsWorld::AddBody(Rigidbody2D* rb) {
  Impl& m = *_impl;
  rb->_world = this;
  rb->_worldIndex = m.bodies.size();
  m.bodies.push_back(rb);
  Transform* t = rb->transform();
  Vector3 p3 = t->position();
  float a = RollRadians(t->rotation());
  if (!Finite(p3) || !Finite(a)) {
    Log::Warning("physics",
                 PathOf(rb) + ": refused non-finite position; body placed at the origin");
    p3 = {0, 0, 0};
    a = 0;
  }
  b2BodyDef def;
  def.type = ToB2(rb->_bodyType);
  def.position = {p3.x, p3.y};
  def.angle = a;
  def.linearVelocity = B2(rb->_velocity);
  def.angularVelocity = rb->_angularVelocityDeg * Mathf::Deg2Rad;
  def.linearDamping = rb->_drag;
  def.angularDamping = rb->_angularDrag;
  def.gravityScale = rb->_gravityScale;
  def.fixedRotation = HasConstraint(rb->_constraints, RigidbodyConstraints2D::FreezeRotation);
  def.bullet = rb->_collisionDetection == CollisionDetectionMode2D::Continuous;
  def.enabled = rb->_simulated;
  rb->_body = m.world.CreateBody(&def);
  rb->_posePosition = {p3.x, p3.y};
  rb->_poseAngle = a;
  rb->_poseZ = p3.z;
  rb->_syncedVersion = t->version();
  rb->_following = false;
  rb->_massDirty = true;
  // Colliders at or below it now move with it.
  std::vector<Collider2D*> below;
  rb->gameObject()->GetComponentsInChildren<Collider2D>(below);
  for (Collider2D* c : below)
    if (c->_world == this) ColliderChanged(c);
}

void PhysicsWorld::RemoveBody(Rigidbody2D* rb) {
  Impl& m = *_impl;
  if (b2Body* b = rb->_body) {
    rb->_velocity = V2(b->GetLinearVelocity());
    rb->_angularVelocityDeg = b->GetAngularVelocity() * Mathf::Rad2Deg;
    // The body takes its fixtures with it; its colliders become static (or find another body).
    for (Collider2D* c : rb->_attached) {
      c->_fixtures.clear();
      c->_attachedTo = nullptr;
      if (c->_world == this) ColliderChanged(c);
    }
    rb->_attached.clear();
    m.world.DestroyBody(b);
    rb->_body = nullptr;
  }
  size_t i = rb->_worldIndex;
  if (i < m.bodies.size() && m.bodies[i] == rb) {
    m.bodies[i] = m.bodies.back();
    m.bodies[i]->_worldIndex = i;
    m.bodies.pop_back();
  }
  rb->_world = nullptr;
}

void PhysicsWorld::BodyChanged(Rigidbody2D* rb) {
  if (rb->_body) _impl->ApplySettings(rb);
}

Bounds PhysicsWorld::ColliderBounds(const Collider2D* c) {
  BuildPending();
  Vector3 pos = c->transform()->position();
  if (c->_fixtures.empty()) return Bounds(pos, Vector3{});
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  auto add = [&](b2Vec2 p, float r) {
    minX = std::min(minX, p.x - r);
    minY = std::min(minY, p.y - r);
    maxX = std::max(maxX, p.x + r);
    maxY = std::max(maxY, p.y + r);
  };
  for (b2Fixture* f : c->_fixtures) {
    const b2Transform& xf = f->GetBody()->GetTransform();
    if (f->GetType() == b2Shape::e_circle) {
      auto* s = static_cast<const b2CircleShape*>(f->GetShape());
      add(b2Mul(xf, s->m_p), s->m_radius);
    } else {
      auto* s = static_cast<const b2PolygonShape*>(f->GetShape());
      for (int i = 0; i < s->m_count; ++i) add(b2Mul(xf, s->m_vertices[i]), 0.0f);
    }
  }
  Bounds out;
  out.SetMinMax({minX, minY, pos.z}, {maxX, maxY, pos.z});
  return out;
}

void PhysicsWorld::BuildPending() {
  _impl->BuildPendingNow();
}

void PhysicsWorld::FixedStep(float dtSec) {
  Impl& m = *_impl;
  b2Vec2 g = B2(Physics2D::gravity());
  if (!(g == m.world.GetGravity())) {
    // Sleeping bodies would otherwise hang where they were when the world turned.
    m.world.SetGravity(g);
    for (b2Body* b = m.world.GetBodyList(); b; b = b->GetNext())
      if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
  }
  if (m.matrixVersion != Physics2D::collisionMatrixVersion()) {
    m.matrixVersion = Physics2D::collisionMatrixVersion();
    for (b2Body* b = m.world.GetBodyList(); b; b = b->GetNext()) {
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
      if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
    }
  }
  for (Rigidbody2D* rb : m.bodies) m.SyncBody(rb, dtSec);
  m.BuildPendingNow();
  for (size_t i = 0; i < m.colliders.size(); ++i) {
    Collider2D* c = m.colliders[i];
    if (!c->_buildPending) m.CheckCollider(c);
  }
  for (Rigidbody2D* rb : m.bodies)
    if (rb->_massDirty) Impl::ApplyMass(rb);

  m.world.Step(dtSec, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
  ++m.steps;

  for (Rigidbody2D* rb : m.bodies) m.WriteBack(rb);
  m.GatherContacts();
  m.Report();
}

Collider2D* PhysicsWorld::OverlapCircle(Vector2 point, float radius, int layerMask) {
  BuildPending();
  if (!Finite(point) || !Finite(radius) || radius < 0.0f) return nullptr;
  OverlapCallback cb;
  cb.circle.m_p = B2(point);
  cb.circle.m_radius = radius;
  cb.mask = static_cast<uint32_t>(layerMask);
  cb.hitTriggers = Physics2D::queriesHitTriggers();
  b2AABB box;
  box.lowerBound = {point.x - radius, point.y - radius};
  box.upperBound = {point.x + radius, point.y + radius};
  _impl->world.QueryAABB(&cb, box);
  return cb.first;
}

void PhysicsWorld::OverlapCircleAll(Vector2 point, float radius, int layerMask,
                                    std::vector<Collider2D*>& out) {
  BuildPending();
  if (!Finite(point) || !Finite(radius) || radius < 0.0f) return;
  OverlapCallback cb;
  cb.circle.m_p = B2(point);
  cb.circle.m_radius = radius;
  cb.mask = static_cast<uint32_t>(layerMask);
  cb.hitTriggers = Physics2D::queriesHitTriggers();
  cb.all = true;
  cb.out = &out;
  b2AABB box;
  box.lowerBound = {point.x - radius, point.y - radius};
  box.upperBound = {point.x + radius, point.y + radius};
  _impl->world.QueryAABB(&cb, box);
}

}  // namespace engine
