#pragma once

#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

/// Engine demo scene (scenes/engine_demo.json) only: walks its object with the
/// "Horizontal"/"Vertical" axes (facing by negative x scale), turns `camera` a quarter on the
/// "Rotate" button, puffs `puff` and plays the object's AudioSource at a random pitch on "Jump",
/// and toggles `fountain` emission on "Fire".
class DemoMover : public Component {
  QT_COMPONENT(DemoMover, Component)

 public:
  void Reflect(FieldVisitor& v) override;
  void Update() override;

 private:
  float _speed = 4.0f;         ///< world units per second
  float _turnDegPerSec = 360;  ///< how fast the camera follows a quarter turn
  float _cameraLift = 2.0f;    ///< the camera looks this far above the mover
  Handle<Camera> _camera;
  Handle<ParticleSystem> _puff;
  Handle<ParticleSystem> _fountain;
  float _targetRollDeg = 0, _rollDeg = 0;
  uint32_t _pitchSeed = 12345;
};

}  // namespace engine
