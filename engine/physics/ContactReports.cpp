/*
 * Turns the contacts a Box2D step leaves behind into enter, stay and exit calls on the components
 * of both colliders. Gather merges the contacts into one entry per collider pair and marks it with
 * the step's stamp; Deliver, called next with the same stamp, treats an entry with another stamp
 * as ended. The entries sit in a dense vector and a hash index finds them by id pair, so both must
 * change together. Handlers may end pairs while a report is under way, so ids are resolved again
 * between calls and scratch data is used as stacks.
 */
#include "engine/physics/ContactReports.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsRecords.h"

namespace engine {

namespace {

bool Less(ObjectId a, ObjectId b) {
  return a.index != b.index ? a.index < b.index : a.generation < b.generation;
}

}  // namespace

// The mask replaces a modulo and works only while the slot count is a nonzero power of two, so
// callers must rule out an empty table first.
size_t ContactReports::PairIndex::Home(const PairKey& k) const {
  uint64_t x = (static_cast<uint64_t>(k.a.index) << 32 | k.a.generation) * 0x9e3779b97f4a7c15ull;
  x ^= (static_cast<uint64_t>(k.b.index) << 32 | k.b.generation) + (x >> 29);
  x *= 0xbf58476d1ce4e5b9ull;
  return static_cast<size_t>(x ^ (x >> 32)) & (_slots.size() - 1);
}

uint32_t ContactReports::PairIndex::Find(const PairKey& k) const {
  if (_slots.empty()) return NONE;
  // The probe has no other bound than an empty slot, which exists because Set keeps the table at
  // most half full.
  for (size_t i = Home(k);; i = (i + 1) & (_slots.size() - 1)) {
    const Slot& s = _slots[i];
    if (s.value == NONE) return NONE;
    if (s.key == k) return s.value;
  }
}

void ContactReports::PairIndex::Set(const PairKey& k, uint32_t value) {
  // Growth is decided before probing: with 64 slots the 32nd entry still fits (32 * 2 = 64), while
  // a Set call made with 32 entries present doubles the table first.
  if ((_count + 1) * 2 > _slots.size()) Grow();
  for (size_t i = Home(k);; i = (i + 1) & (_slots.size() - 1)) {
    Slot& s = _slots[i];
    if (s.value == NONE) {
      s = {k, value};
      ++_count;
      return;
    }
    if (s.key == k) {
      s.value = value;
      return;
    }
  }
}

void ContactReports::PairIndex::Erase(const PairKey& k) {
  if (_slots.empty()) return;
  const size_t mask = _slots.size() - 1;
  size_t i = Home(k);
  while (_slots[i].value != NONE && !(_slots[i].key == k)) i = (i + 1) & mask;
  if (_slots[i].value == NONE) return;
  // Shift the entries after it back, so no probe sequence is broken by the hole.
  for (size_t j = (i + 1) & mask; _slots[j].value != NONE; j = (j + 1) & mask) {
    size_t home = Home(_slots[j].key);
    // An entry may stay only if its home lies cyclically after the hole and not past its own slot.
    // With 64 slots, a hole at 62 and an entry at 1, home 63 stays, while home 61 must move to 62
    // or its probe would stop at the hole.
    bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (!between) {
      _slots[i] = _slots[j];
      i = j;
    }
  }
  _slots[i].value = NONE;
  --_count;
}

void ContactReports::PairIndex::Grow() {
  std::vector<Slot> old = std::move(_slots);
  // Homes depend on the table size, so the entries are inserted anew rather than copied. Set
  // cannot grow again here, as the doubled table has room for them.
  _slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  _count = 0;
  for (const Slot& s : old)
    if (s.value != NONE) Set(s.key, s.value);
}

ContactReports::PairKey ContactReports::KeyOf(const Collider2D* p, const Collider2D* q) {
  ObjectId a = p->GetInstanceID(), b = q->GetInstanceID();
  // Ordering the ids gives both argument orders the same key, so a pair is stored once whichever
  // fixture Box2D lists first.
  return Less(a, b) ? PairKey{a, b} : PairKey{b, a};
}

inline ContactReports::Pair* ContactReports::FindPair(const PairKey& k) {
  uint32_t i = _pairIndex.Find(k);
  // The pointer goes stale as soon as `_pairs` grows or loses an entry.
  return i == PairIndex::NONE ? nullptr : &_pairs[i];
}

void ContactReports::ErasePair(size_t i) {
  // Callers have already moved the pair out, so this relies on the moved-from key still holding
  // its ids.
  _pairIndex.Erase(_pairs[i].key);
  if (i + 1 != _pairs.size()) {
    // The last pair fills the gap, which keeps removal cheap but changes the order; its index
    // entry must follow it to `i`.
    _pairs[i] = std::move(_pairs.back());
    _pairIndex.Set(_pairs[i].key, static_cast<uint32_t>(i));
  }
  _pairs.pop_back();
}

void ContactReports::Gather(b2World& world, uint64_t stamp) {
  for (b2Contact* ct = world.GetContactList(); ct; ct = ct->GetNext()) {
    if (!ct->IsTouching() || !ct->IsEnabled()) continue;
    b2Fixture* fa = ct->GetFixtureA();
    b2Fixture* fb = ct->GetFixtureB();
    const ColliderRecord* recordA = RecordOf(fa);
    const ColliderRecord* recordB = RecordOf(fb);
    Collider2D* ca = recordA->collider;
    Collider2D* cb = recordB->collider;
    PairKey key = KeyOf(ca, cb);
    Pair* p = FindPair(key);
    if (!p) {
      // The size before the append is the index the new pair is about to get.
      _pairIndex.Set(key, static_cast<uint32_t>(_pairs.size()));
      _pairs.emplace_back();
      p = &_pairs.back();
      p->key = key;
      p->a = key.a == ca->GetInstanceID() ? ca : cb;
      p->b = p->a == ca ? cb : ca;
      p->ra = p->a == ca ? recordA : recordB;
      p->rb = p->a == ca ? recordB : recordA;
      // Read only when the pair is created, so its exit is of the same kind as its enter.
      p->trigger = ca->isTrigger() || cb->isTrigger();
    }
    // The first contact of a pair in this step drops the old points; contacts from further shapes
    // of the same two colliders then append to them.
    if (p->stamp != stamp) {
      p->stamp = stamp;
      p->points.clear();
    }
    // The stamp is already set, so sensor overlaps keep their pair alive without contributing
    // points.
    if (p->trigger || fa->IsSensor() || fb->IsSensor()) continue;
    int n = ct->GetManifold()->pointCount;
    if (n == 0) continue;
    b2WorldManifold wm;
    ct->GetWorldManifold(&wm);
    // The manifold normal points from A to B; `a` wants it pointing toward itself.
    Vector2 normal = V2(wm.normal);
    if (p->a == ca) normal = -normal;
    for (int i = 0; i < n; ++i) p->points.push_back({V2(wm.points[i]), normal, wm.separations[i]});
  }
}

void ContactReports::Deliver(uint64_t stamp) {
  _ended.clear();
  _enters.clear();
  _stays.clear();
  // Going backwards, the pair ErasePair swaps into `i` has already been checked. From A B C D with
  // B and D ended, the list collects D, B and the reverse below restores B, D.
  for (size_t i = _pairs.size(); i-- > 0;) {
    if (_pairs[i].stamp != stamp) {
      _ended.push_back(std::move(_pairs[i]));
      ErasePair(i);
    }
  }
  std::reverse(_ended.begin(), _ended.end());
  for (const Pair& p : _pairs) {
    if (!p.reported) _enters.push_back(p.key);
    // New pairs are listed too, so a collision gets its first stay in the same step as its enter.
    if (!p.trigger) _stays.push_back(p.key);
  }
  // Handlers below may end more pairs (those report their own exits), so the lists hold
  // keys and every pair is looked up again before it reports.
  DeliverEnded(_ended);
  for (const PairKey& k : _enters) {
    Pair* p = FindPair(k);
    if (!p || p->reported) continue;
    // Set before the handlers run, so that if one of them ends this pair, DeliverEnded sees the
    // enter as sent and reports the exit.
    p->reported = true;
    DeliverPair(p->trigger ? Kind::TriggerEnter : Kind::CollisionEnter, k, p->a, p->b, p->ra, p->rb,
                &p->points, true);
  }
  for (const PairKey& k : _stays) {
    Pair* p = FindPair(k);
    if (!p || !p->reported || p->stamp != stamp) continue;
    DeliverPair(Kind::CollisionStay, k, p->a, p->b, p->ra, p->rb, &p->points, true);
  }
}

void ContactReports::EndPairsOf(ObjectId id, bool report) {
  // A local list, because this can run inside a handler while Deliver is still iterating `_ended`.
  std::vector<Pair> ended;
  for (size_t k = _pairs.size(); k-- > 0;) {
    if (_pairs[k].key.a == id || _pairs[k].key.b == id) {
      ended.push_back(std::move(_pairs[k]));
      ErasePair(k);
    }
  }
  if (ended.empty()) return;
  // Raised before the exits go out, so deliveries already in progress know to look their pair up
  // again.
  ++_pairRemovals;
  if (report) DeliverEnded(ended);
}

inline Collision2D& ContactReports::PushCollision() {
  // Reports are held by pointer, so a nested delivery that grows the stack does not move those
  // that outer handlers are still reading. Levels used before are reused with their contact
  // storage.
  if (_collisionDepth == _collisionStack.size())
    _collisionStack.push_back(std::make_unique<Collision2D>());
  return *_collisionStack[_collisionDepth++];
}

inline void ContactReports::FillCollision(Collision2D& c, Collider2D* self, Collider2D* other,
                                          const ColliderRecord* otherRecord,
                                          const std::vector<ContactPoint2D>* points,
                                          bool flip) const {
  c.collider = Handle<Collider2D>(self);
  c.otherCollider = Handle<Collider2D>(other);
  c.gameObject = Handle<GameObject>(other->gameObject());
  const ColliderRecord* record =
      otherRecord ? otherRecord : _records.Collider(other->GetInstanceID());
  c.otherRigidbody =
      Handle<Rigidbody2D>(record && record->attachedTo ? record->attachedTo->rigidbody : nullptr);
  c.contacts.clear();
  if (!points) return;
  c.contacts.assign(points->begin(), points->end());
  // Points are stored as `a` sees them, so a normal of (0, 1) reaches `b` as (0, -1).
  if (flip)
    for (ContactPoint2D& p : c.contacts) p.normal = -p.normal;
}

/// Calls every live component of `self`'s object; stops when the object, the other collider or
/// (for `pair`) the pair itself goes away during the calls.
void ContactReports::DeliverTo(Kind kind, Collider2D* self, ObjectId otherId,
                               const Collision2D* collision, const PairKey* pair) {
  GameObject* go = self->gameObject();
  if (!go || go->IsDestroyRequested()) return;
  // `self` may be destroyed by the first handler, so from here on the loop works from ids.
  ObjectId goId = go->GetInstanceID();
  // Nested deliveries push their ids above this range and cut the stack back when done. The loop
  // therefore indexes the stack instead of holding iterators, which a reallocation would
  // invalidate.
  size_t base = _idStack.size();
  // Only components whose type answers contacts are called: on a ninja that is one or two of
  // a dozen, at every step it touches the ground.
  for (const auto& comp : go->components())
    if (comp->GetType().hooks & HOOK_CONTACTS) _idStack.push_back(comp->GetInstanceID());
  size_t end = _idStack.size();
  uint64_t removals = _pairRemovals;
  for (size_t k = base; k < end; ++k) {
    auto* g = static_cast<GameObject*>(Object::Resolve(goId));
    if (!g || g->IsDestroyRequested()) break;
    auto* other = static_cast<Collider2D*>(Object::Resolve(otherId));
    if (!other) break;
    // The hash lookup is paid only after a handler has actually ended some pair.
    if (pair && removals != _pairRemovals) {
      removals = _pairRemovals;
      if (!FindPair(*pair)) break;
    }
    auto* comp = static_cast<Component*>(Object::Resolve(_idStack[k]));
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
  _idStack.resize(base);
}

/// Both sides of one pair report; the colliders must be alive when called.
inline void ContactReports::DeliverPair(Kind kind, const PairKey& key, Collider2D* a, Collider2D* b,
                                        const ColliderRecord* ra, const ColliderRecord* rb,
                                        const std::vector<ContactPoint2D>* points, bool checkPair) {
  bool collision =
      kind == Kind::CollisionEnter || kind == Kind::CollisionStay || kind == Kind::CollisionExit;
  Collision2D* ca = nullptr;
  Collision2D* cb = nullptr;
  size_t depth = _collisionDepth;
  if (collision) {
    // Both views are filled before any handler runs: handlers may change the pair list.
    ca = &PushCollision();
    cb = &PushCollision();
    FillCollision(*ca, a, b, rb, points, false);
    FillCollision(*cb, b, a, ra, points, true);
  }
  // The first side's handlers may destroy either collider, so `b` is not touched again until both
  // ids resolve.
  ObjectId ida = key.a, idb = key.b;
  const PairKey* check = checkPair ? &key : nullptr;
  DeliverTo(kind, a, idb, ca, check);
  // Exits pass `checkPair` as false, since their pair has already left the list and a lookup would
  // suppress the second side.
  if (Object::Resolve(idb) && Object::Resolve(ida) && (!checkPair || FindPair(key)))
    DeliverTo(kind, b, ida, cb, check);
  // Releases both views at once, for trigger kinds a no-op.
  _collisionDepth = depth;
}

void ContactReports::DeliverEnded(const std::vector<Pair>& list) {
  for (const Pair& p : list) {
    // A pair that ended before its enter went out stays silent, so no receiver gets an exit
    // without an enter.
    if (!p.reported) continue;
    auto* a = static_cast<Collider2D*>(Object::Resolve(p.key.a));
    auto* b = static_cast<Collider2D*>(Object::Resolve(p.key.b));
    if (!a || !b) continue;
    // The records are only known to live as long as the pair, so null is passed and FillCollision
    // looks them up by id.
    DeliverPair(p.trigger ? Kind::TriggerExit : Kind::CollisionExit, p.key, a, b, nullptr, nullptr,
                nullptr, false);
  }
}

}  // namespace engine
