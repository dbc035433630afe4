#pragma once

// Physics-internal: what the world keeps for each collider and body it simulates, and the
// small conversions its parts share. Included by engine/physics/*.cpp only.

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/LocalGeometry.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

class Collider2D;
class Component;
class GameObject;
struct BodyRecord;

inline bool Finite(float v) {
  return std::isfinite(v);
}
inline bool Finite(Vector2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool Finite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline b2Vec2 B2(Vector2 v) {
  return {v.x, v.y};
}
inline Vector2 V2(b2Vec2 v) {
  return {v.x, v.y};
}
inline float RollRadians(const Quaternion& q) {
  Vector3 r = q * Vector3{1, 0, 0};
  return std::atan2(r.y, r.x);
}
inline float WrapPi(float a) {
  return std::remainder(a, 2.0f * Mathf::PI);
}
/// Equal up to float noise relative to the values' size.
inline bool Near(Vector2 a, Vector2 b) {
  float scale = 1.0f + std::max(std::fabs(a.x) + std::fabs(a.y), std::fabs(b.x) + std::fabs(b.y));
  return std::fabs(a.x - b.x) <= 1e-6f * scale && std::fabs(a.y - b.y) <= 1e-6f * scale;
}
b2BodyType ToB2(RigidbodyType2D t);
/// The object path of a component, for log lines.
std::string PathOf(const Component& c);

/// A rotation's roll angle with its cosine and sine, kept with the rotation they came from
/// (compared bit for bit). Most colliders that move slide without turning, and the
/// trigonometry is most of what measuring a moved collider again costs.
class KeptRoll {
 public:
  void Update(const Quaternion& q) {
    if (_valid && std::memcmp(&q, &_from, sizeof q) == 0) return;
    angle = RollRadians(q);
    cosine = std::cos(angle);
    sine = std::sin(angle);
    _from = q;
    _valid = true;
  }
  float angle = 0, cosine = 1, sine = 0;

 private:
  Quaternion _from;
  bool _valid = false;
};

/// A collider the world simulates. Its fixtures carry a pointer to this record.
struct ColliderRecord {
  Collider2D* collider = nullptr;
  GameObject* object = nullptr;  ///< the collider's, for its layer in the contact filter
  ObjectId id;
  size_t index = 0;  ///< in PhysicsRecords::colliders
  LocalGeometry geometry;
  bool geometryDirty = true;
  bool buildPending = false;
  bool degenerateLogged = false;
  bool recreateFixtures = false;  ///< make new fixtures instead of reshaping the old ones
  b2Body* ownBody = nullptr;      ///< static body of a collider without a rigid body
  BodyRecord* attachedTo = nullptr;
  std::vector<b2Fixture*> fixtures;
  uint64_t syncedVersion = 0;         ///< transform version its shapes were last checked at
  float map[6] = {1, 0, 0, 1, 0, 0};  ///< object-local to body-local: 2x2 columns, then shift
  KeptRoll bodyRoll;                  ///< of the body transform its map was last measured against
  /// The body found for it at or above its object, and when: the hierarchy's version and the
  /// world's body list's (ColliderShapes::FindBody).
  BodyRecord* foundBody = nullptr;
  uint64_t foundAtHierarchy = 0, foundAtBodies = 0;
};

/// A rigid body the world simulates.
struct BodyRecord {
  Rigidbody2D* rigidbody = nullptr;
  ObjectId id;
  size_t index = 0;  ///< in PhysicsRecords::bodies
  b2Body* body = nullptr;
  std::vector<ColliderRecord*> attached;
  uint64_t syncedVersion = 0;  ///< transform version the body last agreed with
  Vector2 posePosition{0, 0};  ///< pose the transform shows (world)
  float poseAngle = 0.0f;      ///< radians
  float poseZ = 0.0f;
  bool following = false;  ///< kinematic: moving toward its transform this step
  bool massDirty = true;
  bool forceWrite = false;  ///< write the pose back even if it looks unchanged
  Vector2 frozenPosition{0, 0};
  // The pose before the latest step, for drawing between steps.
  Vector2 previousPosition{0, 0};
  float previousAngle = 0.0f;  ///< radians
};

inline ColliderRecord* RecordOf(const b2Fixture* f) {
  return reinterpret_cast<ColliderRecord*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

/// The records of one world: dense lists to step through, and lookups by object id. Records
/// keep their addresses while they exist.
class PhysicsRecords {
 public:
  std::vector<std::unique_ptr<ColliderRecord>> colliders;
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  /// Grows whenever a body record comes or goes.
  uint64_t bodiesVersion = 1;

  ColliderRecord* Collider(ObjectId id) const { return Find(_colliderBySlot, id); }
  BodyRecord* Body(ObjectId id) const { return Find(_bodyBySlot, id); }
  ColliderRecord& Add(Collider2D& c, ObjectId id);
  BodyRecord& Add(Rigidbody2D& rb, ObjectId id);
  void Erase(ColliderRecord& r);
  void Erase(BodyRecord& r);

 private:
  // By the id's object slot: components ask for their record many times a step, and a slot
  // table answers without hashing. The generation tells a reused slot apart.
  template <class R>
  static R* Find(const std::vector<R*>& bySlot, ObjectId id) {
    if (id.index >= bySlot.size()) return nullptr;
    R* r = bySlot[id.index];
    return r && r->id == id ? r : nullptr;
  }
  template <class R>
  static void Place(std::vector<R*>& bySlot, R* r) {
    if (r->id.index >= bySlot.size()) bySlot.resize(r->id.index + 1 + r->id.index / 2, nullptr);
    bySlot[r->id.index] = r;
  }
  std::vector<ColliderRecord*> _colliderBySlot;
  std::vector<BodyRecord*> _bodyBySlot;
};

}  // namespace engine
