#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class AudioSource;
class Button;
}  // namespace engine

namespace game {

/// The menus' small sounds: a click for every button pressed in the scene, and a soft tick
/// each time the keyboard or a gamepad moves the focus.
class UISounds : public engine::Component {
  QT_COMPONENT(UISounds, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Pressed(engine::Button* button);

  engine::Handle<engine::AudioSource> _click;
  engine::Handle<engine::AudioSource> _focus;
  engine::Handle<engine::GameObject> _lastFocus;
  engine::Connection _pressed;
};

}  // namespace game
