/*
 * Creates and removes the records a world keeps, holding the dense lists, the slot tables and each
 * record's own index in agreement. Records live on the heap, so list growth and reordering leave
 * pointers to them valid.
 */
#include "engine/physics/PhysicsRecords.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"

namespace engine {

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

std::string PathOf(const Component& c) {
  return c.gameObject() ? c.gameObject()->Path() : c.name();
}

ColliderRecord& PhysicsRecords::Add(Collider2D& c, ObjectId id) {
  auto r = std::make_unique<ColliderRecord>();
  r->collider = &c;
  r->object = c.gameObject();
  r->id = id;
  r->index = colliders.size();
  ColliderRecord& out = *r;
  colliders.push_back(std::move(r));
  Place(_colliderBySlot, &out);
  return out;
}

BodyRecord& PhysicsRecords::Add(Rigidbody2D& rb, ObjectId id) {
  auto r = std::make_unique<BodyRecord>();
  r->rigidbody = &rb;
  r->id = id;
  r->index = bodies.size();
  BodyRecord& out = *r;
  bodies.push_back(std::move(r));
  // Outdates body lookups that colliders remembered under the old version.
  ++bodiesVersion;
  Place(_bodyBySlot, &out);
  return out;
}

void PhysicsRecords::Erase(ColliderRecord& r) {
  // Cleared while the record still exists; r is destroyed below.
  _colliderBySlot[r.id.index] = nullptr;
  size_t i = r.index;
  if (i + 1 != colliders.size()) {
    // The last record fills the gap: erasing index 1 of 4 moves record 3 to index 1, so list order
    // is not kept.
    colliders[i] = std::move(colliders.back());
    colliders[i]->index = i;
  }
  colliders.pop_back();
}

void PhysicsRecords::Erase(BodyRecord& r) {
  ++bodiesVersion;
  _bodyBySlot[r.id.index] = nullptr;
  size_t i = r.index;
  if (i + 1 != bodies.size()) {
    bodies[i] = std::move(bodies.back());
    bodies[i]->index = i;
  }
  bodies.pop_back();
}

}  // namespace engine
