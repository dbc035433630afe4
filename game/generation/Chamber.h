#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "game/Enums.h"
#include "game/generation/ChamberDressing.h"
#include "game/generation/DifficultyRatable.h"

namespace engine {
class Transform;
}

namespace game {

/// The root component of every chamber template and of every chamber copy in the world. All
/// fields are authored per template in its own unrotated frame, relative to its origin.
class Chamber : public DifficultyRatable {
  QT_COMPONENT(Chamber, DifficultyRatable)

 public:
  Chamber() : _keptDressing(ChamberDressing::MakeKept()) {}
  /// A copy shares the kept dressing of the chamber it was made from.
  Chamber(const Chamber&) = default;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  /// Dresses the chamber in the level's theme (see ChamberDressing).
  void Start() override;

  /// The space the chamber occupies, in its own frame.
  const engine::Bounds& Bounds() const { return _bounds; }
  void SetBounds(const engine::Bounds& b) { _bounds = b; }
  bool ContainsWater() const { return _containsWater; }
  engine::Vector2 EntryPointA() const { return _entryPointA; }
  Direction EntryDirectionA() const { return _entryDirectionA; }
  engine::Vector2 EntryPointB() const { return _entryPointB; }
  Direction EntryDirectionB() const { return _entryDirectionB; }
  const std::vector<engine::Vector2>& PickupPoints() const { return _powerupPoints; }

  /// The entry points carried through this object's transform into the world.
  engine::Vector2 WorldEntryPointA() const;
  engine::Vector2 WorldEntryPointB() const;
  /// Straight when both openings lie on the same axis (opposite or the same side), else Turn.
  game::ChamberDirection ChamberDirection() const;
  /// True when this object carries the camera's starting-position marker.
  bool IsStartingChamber() const;

  /// Raises ContainsWater when a Water body lies among the descendants of t (t itself is not
  /// examined). Never clears it.
  void SetWaterContainment(const engine::Transform* t);
  /// Allows or stops firing for the weapons on this object and its active descendants.
  void SetWeaponsActive(bool state);

  /// The dressing built for this chamber's template so far (shared by all its copies).
  ChamberDressing::Kept* keptDressing() const { return _keptDressing.get(); }

 private:
  engine::Bounds _bounds;
  bool _containsWater = false;
  engine::Vector2 _entryPointA;
  Direction _entryDirectionA = Direction::Left;
  engine::Vector2 _entryPointB;
  Direction _entryDirectionB = Direction::Right;
  std::vector<engine::Vector2> _powerupPoints;
  std::shared_ptr<ChamberDressing::Kept> _keptDressing;
};

}  // namespace game
