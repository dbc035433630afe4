#pragma once

#include "engine/core/Component.h"
#include "game/Enums.h"

namespace game {

/// Base of everything the generator puts into the world (chambers, pick-ups): a difficulty
/// rating authored per template.
class DifficultyRatable : public engine::Component {
  QT_COMPONENT(DifficultyRatable, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;

  game::Difficulty Difficulty() const { return _difficulty; }

 protected:
  game::Difficulty _difficulty = game::Difficulty::Medium;
};

}  // namespace game
