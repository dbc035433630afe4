#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BodySync.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/ContactReports.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsQueries.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/Rigidbody2D.h"

#include <box2d/b2_timer.h>

namespace engine {

namespace {

constexpr int VELOCITY_ITERATIONS = 8;
constexpr int POSITION_ITERATIONS = 3;

}  // namespace

struct PhysicsWorld::Impl : public b2ContactFilter {
  Impl()
      : world(B2(Physics2D::gravity())),
        shapes(world, records),
        bodies(world, shapes),
        reports(records) {
    world.SetContactFilter(this);
  }

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    return Physics2D::LayersCollide(RecordOf(fa)->object->layer(), RecordOf(fb)->object->layer());
  }

  void MarkPending(ColliderRecord& r) {
    if (r.buildPending) return;
    r.buildPending = true;
    pending.push_back(r.id);
  }

  void BuildPendingNow() {
    if (!pending.empty()) {
      // Building never adds to the list, but keep indices stable anyway.
      for (size_t i = 0; i < pending.size(); ++i) {
        ColliderRecord* r = records.Collider(pending[i]);
        if (r && r->buildPending) shapes.Build(*r);
      }
      pending.clear();
    }
    for (const auto& r : records.bodies)
      if (r->massDirty) BodySync::ApplyMass(*r);
  }

  b2World world;
  PhysicsRecords records;
  ColliderShapes shapes;
  BodySync bodies;
  ContactReports reports;
  std::vector<ObjectId> pending;  // colliders whose shapes wait to be made
  /// A body drawn between steps this frame, with the exact local pose to give back.
  struct Drawn {
    ObjectId id;
    Vector3 localPosition;
    Quaternion localRotation;
    bool bodyInStep;                    ///< the body agreed with its transform's version
    std::vector<bool> collidersInStep;  ///< per attached collider: agreed with its transform
  };
  /// The first drawnCount entries are this frame's; the rest keep their storage for the next.
  std::vector<Drawn> drawn;
  size_t drawnCount = 0;
  uint64_t steps = 0;
  uint64_t matrixVersion = Physics2D::collisionMatrixVersion();
};

PhysicsWorld::PhysicsWorld(Scene& scene) : _scene(scene), _impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  // The b2World frees every body and fixture; the components keep nothing of them.
  for (const auto& r : _impl->records.colliders) Release(r->id);
  for (const auto& r : _impl->records.bodies) Release(r->id);
}

void PhysicsWorld::Claim(ObjectId id) {
  if (id.index >= _claims.size()) _claims.resize(id.index + 1 + id.index / 2);
  _claims[id.index] = {this, id.generation};
}

void PhysicsWorld::Release(ObjectId id) {
  if (id.index < _claims.size() && _claims[id.index].world == this) _claims[id.index] = {};
}

uint64_t PhysicsWorld::stepCount() const {
  return _impl->steps;
}
size_t PhysicsWorld::touchingPairCount() const {
  return _impl->reports.touchingCount();
}

// ----- colliders ------------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider2D& c) {
  ColliderRecord& r = _impl->records.Add(c, c.GetInstanceID());
  Claim(r.id);
  _impl->MarkPending(r);
}

void PhysicsWorld::RemoveCollider(Collider2D& c, bool report) {
  Impl& m = *_impl;
  ObjectId id = c.GetInstanceID();
  ColliderRecord* r = m.records.Collider(id);
  if (!r) return;
  m.shapes.DestroyFixtures(*r);
  m.records.Erase(*r);
  Release(id);
  m.reports.EndPairsOf(id, report);
}

void PhysicsWorld::ColliderChanged(const Collider2D& c, bool newMaterial) {
  ColliderRecord* r = _impl->records.Collider(c.GetInstanceID());
  if (!r) return;
  r->geometryDirty = true;
  if (newMaterial) r->recreateFixtures = true;
  _impl->MarkPending(*r);
}

void PhysicsWorld::ColliderLayerChanged(const Collider2D& c) {
  ColliderRecord* r = _impl->records.Collider(c.GetInstanceID());
  if (!r) return;
  for (b2Fixture* f : r->fixtures) f->Refilter();
  _impl->shapes.WakeAround(*r);
}

Bounds PhysicsWorld::ColliderBounds(const Collider2D& c) {
  BuildPending();
  Vector3 pos = c.transform()->position();
  const ColliderRecord* r = _impl->records.Collider(c.GetInstanceID());
  return r ? PhysicsQueries::ShapesBounds(*r, pos) : Bounds(pos, Vector3{});
}

Rigidbody2D* PhysicsWorld::AttachedRigidbody(const Collider2D& c) {
  BuildPending();
  const ColliderRecord* r = _impl->records.Collider(c.GetInstanceID());
  return r && r->attachedTo ? r->attachedTo->rigidbody : nullptr;
}

int PhysicsWorld::ShapeCount(const Collider2D& c) {
  BuildPending();
  const ColliderRecord* r = _impl->records.Collider(c.GetInstanceID());
  return r ? static_cast<int>(r->fixtures.size()) : 0;
}

// ----- bodies ---------------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
  Impl& m = *_impl;
  BodyRecord& r = m.records.Add(rb, rb.GetInstanceID());
  Claim(r.id);
  m.bodies.Create(r);
  // Colliders at or below it now move with it.
  std::vector<Collider2D*> below;
  rb.gameObject()->GetComponentsInChildren<Collider2D>(below);
  for (Collider2D* c : below)
    if (ColliderRecord* cr = m.records.Collider(c->GetInstanceID())) m.MarkPending(*cr);
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
  Impl& m = *_impl;
  BodyRecord* r = m.records.Body(rb.GetInstanceID());
  if (!r) return;
  Vector2 velocity{0, 0};
  float angularDeg = 0;
  bool moving = r->body != nullptr;
  if (b2Body* b = r->body) {
    velocity = V2(b->GetLinearVelocity());
    angularDeg = b->GetAngularVelocity() * Mathf::Rad2Deg;
    // The body takes its fixtures with it; its colliders become static (or find another body).
    for (ColliderRecord* c : r->attached) {
      c->fixtures.clear();
      c->attachedTo = nullptr;
      m.MarkPending(*c);
    }
    r->attached.clear();
    m.world.DestroyBody(b);
    r->body = nullptr;
  }
  m.records.Erase(*r);
  Release(rb.GetInstanceID());
  // Kept for when it joins a world again.
  if (moving) {
    rb.SetVelocity(velocity);
    rb.SetAngularVelocity(angularDeg);
  }
}

void PhysicsWorld::BodyChanged(const Rigidbody2D& rb, BodyChange change) {
  BodyRecord* r = _impl->records.Body(rb.GetInstanceID());
  if (!r || !r->body) return;
  b2Body* b = r->body;
  switch (change) {
    case BodyChange::Settings:
      _impl->bodies.ApplySettings(*r);
      break;
    case BodyChange::Drag:
      b->SetLinearDamping(rb.drag());
      break;
    case BodyChange::AngularDrag:
      b->SetAngularDamping(rb.angularDrag());
      break;
    case BodyChange::GravityScale:
      b->SetGravityScale(rb.gravityScale());
      break;
    case BodyChange::CollisionDetection:
      b->SetBullet(rb.collisionDetection() == CollisionDetectionMode2D::Continuous);
      break;
  }
}

bool PhysicsWorld::Velocity(const Rigidbody2D& rb, Vector2& velocity,
                            float& angularDegPerSec) const {
  const BodyRecord* r = _impl->records.Body(rb.GetInstanceID());
  if (!r || !r->body) return false;
  velocity = V2(r->body->GetLinearVelocity());
  angularDegPerSec = r->body->GetAngularVelocity() * Mathf::Rad2Deg;
  return true;
}

bool PhysicsWorld::Pose(const Rigidbody2D& rb, Vector2& position, float& angleDeg) const {
  const BodyRecord* r = _impl->records.Body(rb.GetInstanceID());
  if (!r || !r->body) return false;
  position = V2(r->body->GetPosition());
  angleDeg = r->body->GetAngle() * Mathf::Rad2Deg;
  return true;
}

void PhysicsWorld::SetVelocity(const Rigidbody2D& rb, Vector2 velocity) {
  if (BodyRecord* r = _impl->records.Body(rb.GetInstanceID()); r && r->body)
    r->body->SetLinearVelocity(B2(velocity));
}

void PhysicsWorld::SetAngularVelocity(const Rigidbody2D& rb, float degPerSec) {
  if (BodyRecord* r = _impl->records.Body(rb.GetInstanceID()); r && r->body)
    r->body->SetAngularVelocity(degPerSec * Mathf::Deg2Rad);
}

// ----- the step -------------------------------------------------------------------------------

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
  for (const auto& r : m.records.bodies) {
    m.bodies.Sync(*r, dtSec);
    // After Sync: a body that game code moved starts its in-between poses where it was put.
    if (r->body) {
      r->previousPosition = V2(r->body->GetPosition());
      r->previousAngle = r->body->GetAngle();
    }
  }
  m.BuildPendingNow();
  for (size_t i = 0; i < m.records.colliders.size(); ++i) {
    ColliderRecord& r = *m.records.colliders[i];
    // Most colliders did not move since the last step; only the others are looked at.
    if (!r.buildPending && r.collider->transform()->version() != r.syncedVersion) m.shapes.Check(r);
  }
  for (const auto& r : m.records.bodies)
    if (r->massDirty) BodySync::ApplyMass(*r);

  m.world.Step(dtSec, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
  m.shapes.StepTaken();
  ++m.steps;

  for (const auto& r : m.records.bodies) m.bodies.WriteBack(*r);
  m.reports.Gather(m.world, m.steps);
  m.reports.Deliver(m.steps);
}

// ----- drawing between steps --------------------------------------------------------------------

namespace {

bool DrawsBetweenSteps(const BodyRecord& r) {
  const Rigidbody2D& rb = *r.rigidbody;
  if (rb.interpolation() != RigidbodyInterpolation2D::Interpolate || !r.body ||
      r.body->GetType() != b2_dynamicBody || !r.body->IsEnabled() || !rb.isActiveAndEnabled())
    return false;
  // Only while it stands where its last step put it: a body game code moved since (a respawn,
  // a teleport) is drawn where it was put. A turned facing or a new scale changes no pose.
  const Transform* t = rb.transform();
  return Near(t->position().xy(), r.posePosition) &&
         std::fabs(WrapPi(RollRadians(t->rotation()) - r.poseAngle)) <= 1e-6f;
}

void BetweenSteps(const BodyRecord& r, float fraction, Vector2& position, float& angle) {
  position = Vector2::Lerp(r.previousPosition, r.posePosition, fraction);
  angle = r.previousAngle + WrapPi(r.poseAngle - r.previousAngle) * fraction;
}

}  // namespace

bool PhysicsWorld::DrawnPosition(const Rigidbody2D& rb, Vector2& position) const {
  const BodyRecord* r = _impl->records.Body(rb.GetInstanceID());
  if (!r || !DrawsBetweenSteps(*r)) return false;
  float angle;
  BetweenSteps(*r, Time::fixedStepFraction(), position, angle);
  return true;
}

void PhysicsWorld::BeforeDraw() {
  Impl& m = *_impl;
  m.drawnCount = 0;
  float fraction = Time::fixedStepFraction();
  for (const auto& rp : m.records.bodies) {
    BodyRecord& r = *rp;
    if (!DrawsBetweenSteps(r)) continue;
    Transform* t = r.rigidbody->transform();
    if (m.drawnCount == m.drawn.size()) m.drawn.emplace_back();
    Impl::Drawn& d = m.drawn[m.drawnCount++];
    d.id = r.id;
    d.localPosition = t->localPosition();
    d.localRotation = t->localRotation();
    d.bodyInStep = t->version() == r.syncedVersion;
    d.collidersInStep.clear();
    for (const ColliderRecord* c : r.attached)
      d.collidersInStep.push_back(c->syncedVersion == c->collider->transform()->version());
    Vector2 p;
    float a;
    BetweenSteps(r, fraction, p, a);
    t->SetPositionAndRotation({p.x, p.y, r.poseZ}, Quaternion::RollDeg(a * Mathf::Rad2Deg));
  }
}

void PhysicsWorld::AfterDraw() {
  Impl& m = *_impl;
  for (size_t k = 0; k < m.drawnCount; ++k) {
    const Impl::Drawn& d = m.drawn[k];
    BodyRecord* r = m.records.Body(d.id);
    if (!r) continue;
    Transform* t = r->rigidbody->transform();
    t->SetLocalPosition(d.localPosition);
    t->SetLocalRotation(d.localRotation);
    // Giving the exact pose back is no move of game code's: the simulation must not take it.
    if (d.bodyInStep) r->syncedVersion = t->version();
    for (size_t i = 0; i < r->attached.size() && i < d.collidersInStep.size(); ++i)
      if (d.collidersInStep[i])
        r->attached[i]->syncedVersion = r->attached[i]->collider->transform()->version();
  }
  m.drawnCount = 0;
}

// ----- queries --------------------------------------------------------------------------------

Collider2D* PhysicsWorld::OverlapCircle(Vector2 point, float radius, int layerMask) {
  BuildPending();
  return PhysicsQueries::OverlapCircle(_impl->world, point, radius, layerMask);
}

void PhysicsWorld::OverlapCircleAll(Vector2 point, float radius, int layerMask,
                                    std::vector<Collider2D*>& out) {
  BuildPending();
  PhysicsQueries::OverlapCircleAll(_impl->world, point, radius, layerMask, out);
}

}  // namespace engine

// Box2D times the parts of every step for its profile (b2World::GetProfile), which nothing in
// the game reads: about ten clock reads a step, a twentieth of a frame without drawing.
// Defined in the program, these two members take the place of the shared library's own (the
// dynamic linker looks in the program first), so a step reads no clock and the profile stays
// zero. They live in this file because the engine is a static archive: it is linked into
// every program that steps a world. The browser links Box2D statically and keeps its timer.
#if !defined(__EMSCRIPTEN__)
void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
  return 0.0f;
}
#endif
