/*
 * Collects stay reports into a list stamped with the physics step. Only a stay report can trigger
 * the emptying, so in a step without one, older records remain until an exit report removes them.
 */
#include "game/bipeds/CollisionList.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "game/sandbox/Globals.h"

namespace game {

QT_DEFINE_COMPONENT(CollisionList)

namespace {
uint64_t PhysicsStep() {
  Globals* g = Globals::singleton();
  return g ? g->PhysicsUpdateCount() : engine::Time::fixedStepCount();
}
}  // namespace

void CollisionList::Awake() {
  _collisions2D.clear();
  _lastListRefresh = PhysicsStep();
}

void CollisionList::Refresh() {
  uint64_t step = PhysicsStep();
  // Later reports of the same step must add to the list, not empty it again.
  if (_lastListRefresh == step) return;
  _collisions2D.clear();
  _lastListRefresh = step;
}

void CollisionList::OnCollisionStay2D(const engine::Collision2D& collision) {
  Refresh();
  for (auto& entry : _collisions2D)
    if (entry.first == collision.gameObject) {
      // A repeated report replaces the record but keeps its place.
      entry.second = collision;
      return;
    }
  _collisions2D.emplace_back(collision.gameObject, collision);
}

void CollisionList::OnCollisionExit2D(const engine::Collision2D& collision) {
  std::erase_if(_collisions2D,
                [&](const auto& entry) { return entry.first == collision.gameObject; });
}

}  // namespace game
