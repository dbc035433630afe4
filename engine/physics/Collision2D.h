#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

/// One point where two colliders touch.
struct ContactPoint2D {
  Vector2 point;   ///< world position
  Vector2 normal;  ///< world unit normal pointing from the other collider toward the receiver
  float separation = 0.0f;  ///< world units; negative while the shapes overlap
};

/// A collision report as one receiver sees it. The handles read as none once their objects are
/// destroyed, so a copied report is safe to keep.
struct Collision2D {
  Handle<Collider2D> collider;         ///< the receiver's own collider
  Handle<Collider2D> otherCollider;    ///< the collider it touches
  Handle<GameObject> gameObject;       ///< the other collider's object
  Handle<Rigidbody2D> otherRigidbody;  ///< the other collider's rigid body, if any
  /// Every point of the pair this step, over all of its shapes; empty on exit.
  std::vector<ContactPoint2D> contacts;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint2D& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

}  // namespace engine
