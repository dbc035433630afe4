/*
 * Carries poses both ways between engine transforms and Box2D bodies. Sync, before a step, pushes
 * a transform whose version changed into the body; WriteBack, after it, copies the simulated pose
 * back. Both compare against the pose and version kept in the BodyRecord, so a write made here is
 * not mistaken for a move by game code. Create and ApplySettings only mark the mass dirty;
 * ApplyMass settles it separately, because it needs the fixtures.
 */
#include "engine/physics/BodySync.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ColliderShapes.h"

namespace engine {

void BodySync::Create(BodyRecord& r) {
  Rigidbody2D& rb = *r.rigidbody;
  Transform* t = rb.transform();
  Vector3 p3 = t->position();
  float a = RollRadians(t->rotation());
  if (!Finite(p3) || !Finite(a)) {
    Log::Warning("physics",
                 PathOf(rb) + ": refused non-finite position; body placed at the origin");
    p3 = {0, 0, 0};
    a = 0;
  }
  b2BodyDef def;
  def.type = ToB2(rb.bodyType());
  def.position = {p3.x, p3.y};
  def.angle = a;
  def.linearVelocity = B2(rb.velocity());
  def.angularVelocity = rb.angularVelocity() * Mathf::Deg2Rad;
  def.linearDamping = rb.drag();
  def.angularDamping = rb.angularDrag();
  def.gravityScale = rb.gravityScale();
  def.fixedRotation = HasConstraint(rb.constraints(), RigidbodyConstraints2D::FreezeRotation);
  def.bullet = rb.collisionDetection() == CollisionDetectionMode2D::Continuous;
  def.enabled = rb.simulated();
  r.body = _world.CreateBody(&def);
  r.posePosition = {p3.x, p3.y};
  r.poseAngle = a;
  r.poseZ = p3.z;
  r.previousPosition = r.posePosition;
  r.previousAngle = a;
  // A refused pose counts as synced too: Sync leaves the body alone until the transform's version
  // changes again.
  r.syncedVersion = t->version();
  r.following = false;
  r.massDirty = true;
}

void BodySync::ApplySettings(BodyRecord& r) {
  const Rigidbody2D& rb = *r.rigidbody;
  b2Body* b = r.body;
  b2BodyType type = ToB2(rb.bodyType());
  if (b->GetType() != type) {
    b->SetType(type);
    // Left set, the flag would make the next Sync zero the velocity as if a kinematic follow had
    // just ended.
    r.following = false;
  }
  b->SetLinearDamping(rb.drag());
  b->SetAngularDamping(rb.angularDrag());
  b->SetGravityScale(rb.gravityScale());
  b->SetFixedRotation(HasConstraint(rb.constraints(), RigidbodyConstraints2D::FreezeRotation));
  b->SetBullet(rb.collisionDetection() == CollisionDetectionMode2D::Continuous);
  if (b->IsEnabled() != rb.simulated()) b->SetEnabled(rb.simulated());
  // Box2D recomputes mass from density when the type or fixed rotation changes, which discards the
  // authored mass.
  r.massDirty = true;
}

void BodySync::ApplyMass(BodyRecord& r) {
  r.massDirty = false;
  b2Body* b = r.body;
  if (!b || b->GetType() != b2_dynamicBody) return;
  b->ResetMassData();
  b2MassData md;
  b->GetMassData(&md);
  float m = r.rigidbody->mass();
  float c2 = b2Dot(md.center, md.center);
  if (md.mass > 0.0f && b->GetFixtureList()) {
    // Box2D reports inertia about the body's origin: take it to the centre of mass, scale it, then
    // shift it back. With mass 4, centre (1, 0), I = 6 and an authored mass of 2, that is (6 - 4)
    // * 0.5 = 1, then 1 + 2 * 1 = 3.
    float inertia = (md.I - md.mass * c2) * (m / md.mass);
    md.I = inertia > 0.0f ? inertia + m * c2 : 0.0f;
  } else {
    // Without a solid fixture there is no spread to scale (triggers have zero density), so the
    // mass sits at the body's origin.
    md.center.SetZero();
    md.I = 0.0f;
  }
  md.mass = m;
  // SetMassData asserts that the inertia left about the centre of mass is positive; rounding can
  // eat it up when the centre lies far out.
  if (md.I > 0.0f && !(md.I - m * b2Dot(md.center, md.center) > 0.0f)) md.I = 0.0f;
  b->SetMassData(&md);
}

void BodySync::Sync(BodyRecord& r, float dtSec) {
  const Rigidbody2D& rb = *r.rigidbody;
  b2Body* b = r.body;
  Transform* t = rb.transform();
  uint64_t v = t->version();
  bool follow = false;
  if (v != r.syncedVersion) {
    r.syncedVersion = v;
    Vector3 p3 = t->position();
    float a = RollRadians(t->rotation());
    if (!Finite(p3) || !Finite(a)) {
      Log::Warning("physics", PathOf(rb) + ": refused non-finite position (" +
                                  std::to_string(p3.x) + ", " + std::to_string(p3.y) + ")");
      // Makes WriteBack replace the bad transform with the body's last pose, even if the body did
      // not move or is disabled.
      r.forceWrite = rb.bodyType() == RigidbodyType2D::Dynamic;
    } else {
      r.poseZ = p3.z;
      Vector2 p = p3.xy();
      // The body's angle can run past a full turn while a transform's roll may not, so the
      // difference is wrapped before it is compared.
      bool moved = !Near(p, r.posePosition) || std::fabs(WrapPi(a - r.poseAngle)) > 1e-6f;
      if (moved) {
        if (b->GetType() == b2_kinematicBody && b->IsEnabled() && dtSec > 0.0f) {
          // Move there during the step, so it pushes what it meets; placed exactly afterwards.
          b2Vec2 cur = b->GetPosition();
          // Covers the whole distance in one step: 0.1 units in 0.02 s gives a velocity of 5.
          b->SetLinearVelocity({(p.x - cur.x) / dtSec, (p.y - cur.y) / dtSec});
          b->SetAngularVelocity(WrapPi(a - b->GetAngle()) / dtSec);
          follow = true;
        } else {
          std::vector<b2AABB> before;
          if (b->GetType() != b2_dynamicBody)
            for (const ColliderRecord* c : r.attached) {
              b2AABB box;
              if (ColliderShapes::ShapesBox(*c, box)) before.push_back(box);
            }
          b->SetTransform(B2(p), a);
          if (b->GetType() == b2_dynamicBody) {
            b->SetAwake(true);
          } else {
            for (const b2AABB& box : before) _shapes.Wake(box);
            for (const ColliderRecord* c : r.attached) _shapes.WakeAround(*c);
          }
        }
        r.posePosition = p;
        r.poseAngle = a;
      }
    }
  }
  // The follow velocity was meant for one step; kept, it would carry the body on past its
  // transform.
  if (!follow && r.following) {
    b->SetLinearVelocity({0, 0});
    b->SetAngularVelocity(0);
  }
  r.following = follow;
  if (b->GetType() == b2_dynamicBody) {
    // Box2D's fixed rotation only drops the inertia; a set spin would still turn the body.
    if (HasConstraint(rb.constraints(), RigidbodyConstraints2D::FreezeRotation))
      b->SetAngularVelocity(0);
    bool fx = HasConstraint(rb.constraints(), RigidbodyConstraints2D::FreezePositionX);
    bool fy = HasConstraint(rb.constraints(), RigidbodyConstraints2D::FreezePositionY);
    if (fx || fy) {
      // Remembered so that WriteBack can undo any drift the solver causes along a frozen axis.
      r.frozenPosition = V2(b->GetPosition());
      b2Vec2 vel = b->GetLinearVelocity();
      b->SetLinearVelocity({fx ? 0.0f : vel.x, fy ? 0.0f : vel.y});
    }
  }
}

void BodySync::WriteBack(BodyRecord& r) {
  const Rigidbody2D& rb = *r.rigidbody;
  b2Body* b = r.body;
  if (r.following) {
    b2Vec2 p = b->GetPosition();
    // Integrating the velocity can miss the target slightly, so the body is put exactly on the
    // pose that the transform already has.
    if (!Near(V2(p), r.posePosition) || b->GetAngle() != r.poseAngle)
      b->SetTransform(B2(r.posePosition), r.poseAngle);
    return;
  }
  if (b->GetType() == b2_staticBody || (!b->IsEnabled() && !r.forceWrite)) return;
  if (b->GetType() == b2_dynamicBody && b->IsEnabled()) {
    bool fx = HasConstraint(rb.constraints(), RigidbodyConstraints2D::FreezePositionX);
    bool fy = HasConstraint(rb.constraints(), RigidbodyConstraints2D::FreezePositionY);
    if (fx || fy) {
      b2Vec2 p = b->GetPosition(), vel = b->GetLinearVelocity();
      b2Vec2 q{fx ? r.frozenPosition.x : p.x, fy ? r.frozenPosition.y : p.y};
      if (q.x != p.x || q.y != p.y) b->SetTransform(q, b->GetAngle());
      b->SetLinearVelocity({fx ? 0.0f : vel.x, fy ? 0.0f : vel.y});
    }
  }
  b2Vec2 p = b->GetPosition();
  float a = b->GetAngle();
  bool moved = p.x != r.posePosition.x || p.y != r.posePosition.y;
  bool turned = a != r.poseAngle;
  if (!moved && !turned && !r.forceWrite) return;
  Transform* t = rb.transform();
  t->SetPosition({p.x, p.y, r.poseZ});
  if (turned || r.forceWrite) t->SetRotation(Quaternion::RollDeg(a * Mathf::Rad2Deg));
  r.posePosition = V2(p);
  r.poseAngle = a;
  r.forceWrite = false;
  // Read after the writes above, which change the version; the attached colliders moved along, so
  // theirs are refreshed as well and Check skips them.
  r.syncedVersion = t->version();
  for (ColliderRecord* c : r.attached) c->syncedVersion = c->collider->transform()->version();
}

}  // namespace engine
