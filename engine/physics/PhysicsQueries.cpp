/*
 * Answers circle queries and measures collider bounds straight from a world's Box2D fixtures. A
 * query gathers candidates by bounding box, then ReportFixture narrows them by layer, trigger
 * setting and exact shape, cheapest test first. Its return value steers Box2D: true goes on to the
 * next candidate, false ends the search.
 */
#include "engine/physics/PhysicsQueries.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"

namespace engine {

namespace {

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
    Collider2D* c = RecordOf(f)->collider;
    int layer = c->gameObject()->layer();
    if (((mask >> layer) & 1u) == 0) return true;
    if (f->IsSensor() && !hitTriggers) return true;
    // The circle's centre is already in world space, hence the identity transform; only the
    // fixture's shape needs its body's.
    if (!b2TestOverlap(&circle, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform()))
      return true;
    if (!all) {
      first = c;
      return false;
    }
    // A collider made of several polygons is reported once per fixture, so repeats are dropped
    // here.
    if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
    return true;
  }
};

/// Runs `cb` over the circle's box; false when the circle is not a circle.
bool Query(b2World& world, OverlapCallback& cb, Vector2 point, float radius, int layerMask) {
  // Radius zero is allowed and tests a single point; a refused circle finds nothing.
  if (!Finite(point) || !Finite(radius) || radius < 0.0f) return false;
  cb.circle.m_p = B2(point);
  cb.circle.m_radius = radius;
  // ALL_LAYERS (-1) becomes 32 set bits.
  cb.mask = static_cast<uint32_t>(layerMask);
  cb.hitTriggers = Physics2D::queriesHitTriggers();
  b2AABB box;
  box.lowerBound = {point.x - radius, point.y - radius};
  box.upperBound = {point.x + radius, point.y + radius};
  world.QueryAABB(&cb, box);
  return true;
}

}  // namespace

Collider2D* PhysicsQueries::OverlapCircle(b2World& world, Vector2 point, float radius,
                                          int layerMask) {
  OverlapCallback cb;
  return Query(world, cb, point, radius, layerMask) ? cb.first : nullptr;
}

void PhysicsQueries::OverlapCircleAll(b2World& world, Vector2 point, float radius, int layerMask,
                                      std::vector<Collider2D*>& out) {
  OverlapCallback cb;
  cb.all = true;
  cb.out = &out;
  Query(world, cb, point, radius, layerMask);
}

Bounds PhysicsQueries::ShapesBounds(const ColliderRecord& r, Vector3 pos) {
  if (r.fixtures.empty()) return Bounds(pos, Vector3{});
  // Starts inside out so that the first shape added replaces all four limits.
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  auto add = [&](b2Vec2 p, float radius) {
    minX = std::min(minX, p.x - radius);
    minY = std::min(minY, p.y - radius);
    maxX = std::max(maxX, p.x + radius);
    maxY = std::max(maxY, p.y + radius);
  };
  for (b2Fixture* f : r.fixtures) {
    const b2Transform& xf = f->GetBody()->GetTransform();
    if (f->GetType() == b2Shape::e_circle) {
      auto* s = static_cast<const b2CircleShape*>(f->GetShape());
      // A circle centred at (2, 1) with radius 0.5 spans x 1.5 to 2.5 and y 0.5 to 1.5.
      add(b2Mul(xf, s->m_p), s->m_radius);
    } else {
      // Every fixture that is not a circle is taken for a polygon, so a new shape type needs its
      // own branch.
      auto* s = static_cast<const b2PolygonShape*>(f->GetShape());
      for (int i = 0; i < s->m_count; ++i) add(b2Mul(xf, s->m_vertices[i]), 0.0f);
    }
  }
  Bounds out;
  out.SetMinMax({minX, minY, pos.z}, {maxX, maxY, pos.z});
  return out;
}

}  // namespace engine
