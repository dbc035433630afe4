#pragma once

// Physics-internal: the pairs of colliders that touch, and the trigger and collision reports
// their components receive.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collision2D.h"

class b2World;

namespace engine {

class Collider2D;
class PhysicsRecords;
struct ColliderRecord;

/// Pair bookkeeping and report delivery of one world. Reports are per collider pair,
/// aggregated over all of their shapes: trigger enter and exit, collision enter, stay and exit
/// with every contact point.
class ContactReports {
 public:
  explicit ContactReports(const PhysicsRecords& records) : _records(records) {}

  /// After a step: the touching pairs and their points from the simulation's contacts.
  void Gather(b2World& world, uint64_t stamp);
  /// The exits of pairs that stopped touching, then the enters, then the stays.
  void Deliver(uint64_t stamp);
  /// The collider `id` leaves the world: its pairs end, and report their exits when `report`.
  void EndPairsOf(ObjectId id, bool report);
  size_t touchingCount() const { return _pairs.size(); }

 private:
  struct PairKey {
    ObjectId a, b;  // a sorts before b
    bool operator==(const PairKey&) const = default;
  };
  /// Where each pair sits in `_pairs`: open addressing with linear probing, as the pairs are
  /// looked up several times a step and a general hash map spends most of that in its modulo.
  class PairIndex {
   public:
    static constexpr uint32_t NONE = UINT32_MAX;
    uint32_t Find(const PairKey& k) const;
    /// Inserts `k`, or moves it to `value`.
    void Set(const PairKey& k, uint32_t value);
    void Erase(const PairKey& k);

   private:
    struct Slot {
      PairKey key;
      uint32_t value = NONE;  ///< NONE: empty
    };
    size_t Home(const PairKey& k) const;
    void Grow();
    std::vector<Slot> _slots;  // a power of two long, at most half full
    size_t _count = 0;
  };
  /// A pair of colliders touching (or overlapping, for triggers), over all their shapes.
  struct Pair {
    PairKey key;
    Collider2D* a = nullptr;  // the collider of key.a
    Collider2D* b = nullptr;
    const ColliderRecord* ra = nullptr;  // their records, alive as long as the pair
    const ColliderRecord* rb = nullptr;
    bool trigger = false;
    bool reported = false;               // its enter has gone out
    uint64_t stamp = 0;                  // last step it touched
    std::vector<ContactPoint2D> points;  // as `a` sees them
  };
  enum class Kind { TriggerEnter, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };

  static PairKey KeyOf(const Collider2D* p, const Collider2D* q);
  Pair* FindPair(const PairKey& k);
  void ErasePair(size_t i);
  Collision2D& PushCollision();
  void FillCollision(Collision2D& c, Collider2D* self, Collider2D* other,
                     const ColliderRecord* otherRecord, const std::vector<ContactPoint2D>* points,
                     bool flip) const;
  void DeliverTo(Kind kind, Collider2D* self, ObjectId otherId, const Collision2D* collision,
                 const PairKey* pair);
  /// `ra` and `rb` are the colliders' records when the pair is alive, else null (looked up).
  void DeliverPair(Kind kind, const PairKey& key, Collider2D* a, Collider2D* b,
                   const ColliderRecord* ra, const ColliderRecord* rb,
                   const std::vector<ContactPoint2D>* points, bool checkPair);
  void DeliverEnded(const std::vector<Pair>& list);

  const PhysicsRecords& _records;
  std::vector<Pair> _pairs;
  PairIndex _pairIndex;
  uint64_t _pairRemovals = 0;  // bumps whenever a pair ends outside the step's own bookkeeping

  // Scratch, kept to avoid allocating every step.
  std::vector<ObjectId> _idStack;
  std::vector<std::unique_ptr<Collision2D>> _collisionStack;
  size_t _collisionDepth = 0;
  std::vector<Pair> _ended;
  std::vector<PairKey> _enters, _stays;
};

}  // namespace engine
