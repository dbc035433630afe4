#pragma once

#include "engine/core/Component.h"

namespace game {

/// Removes its own object a fixed span of game time after it was created, so one-shot effects
/// (puffs, splashes, impacts) clean up after themselves.
class Livable : public engine::Component {
  QT_COMPONENT(Livable, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;

  /// Seconds of game time between creation and removal.
  float LifeSpan() const { return _lifeSpan; }

 protected:
  float _lifeSpan = 1.0f;
};

}  // namespace game
