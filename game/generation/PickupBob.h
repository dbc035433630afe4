#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

/// Lets a pick-up float gently up and down about the place it was put, and its glow breathe,
/// so a pick-up reads as something to take. Runs on game time: a paused game holds it still.
class PickupBob : public engine::Component {
  QT_COMPONENT(PickupBob, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

 private:
  float _amplitude = 0.12f;  ///< world units above and below the rest position
  float _periodSec = 1.6f;   ///< one full bob
  float _glowPulse = 0.12f;  ///< fraction the glow child grows and shrinks by
  engine::Vector3 _rest;     ///< local position at start
  engine::Vector3 _glowScale{1, 1, 1};
  float _phase = 0.0f;  ///< so neighbouring pick-ups do not bob in step
};

}  // namespace game
