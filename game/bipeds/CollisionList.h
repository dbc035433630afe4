#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Collision2D.h"

namespace game {

/// The contacts of a body during the last physics step, one record per touching object with all
/// of its contact points. Filled from the physics reports: the first report of a physics step
/// empties the list, so it then holds exactly the contacts reported in that step.
class CollisionList : public engine::Component {
  QT_COMPONENT(CollisionList, engine::Component)

 public:
  /// Records by the other object, in the order they were first reported (iteration yields
  /// pairs: `.first` the other object, `.second` its record).
  using Collision2DMap =
      std::vector<std::pair<engine::Handle<engine::GameObject>, engine::Collision2D>>;

  CollisionList() = default;
  /// A copy starts with empty lists.
  CollisionList(const CollisionList& other) : engine::Component(other) {}

  void Awake() override;
  void OnCollisionStay2D(const engine::Collision2D& collision) override;
  void OnCollisionExit2D(const engine::Collision2D& collision) override;

  const Collision2DMap& Collisions2D() const { return _collisions2D; }
  /// Physics-step count at which the list was last emptied.
  uint64_t LastListRefresh() const { return _lastListRefresh; }

 private:
  void Refresh();

  Collision2DMap _collisions2D;
  uint64_t _lastListRefresh = 0;
};

}  // namespace game
