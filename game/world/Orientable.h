#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace game {

/// Base of the world objects that react when the player turns the world (beams, water). From
/// its creation to its destruction the object listens to the sandbox manager's world-angle
/// event. A derived class with its own creation step runs the base step first.
class Orientable : public engine::Component {
  QT_COMPONENT(Orientable, engine::Component)

 public:
  void Awake() override;

  /// The new world angle in degrees (one of -270 ... 270 in quarter steps). Nothing here.
  virtual void OnWorldAngleChanged(float worldAngle);

 protected:
  Orientable() = default;
  Orientable(const Orientable& o) : engine::Component(o) {}

 private:
  engine::Connection _worldTurned;
};

}  // namespace game
