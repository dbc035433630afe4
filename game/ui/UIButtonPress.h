#pragma once

#include "engine/core/Component.h"
#include "engine/ui/IPointerHandler.h"
#include "engine/ui/UIAction.h"

namespace engine {
class Graphic;
}

namespace game {

/// A press-and-hold button: while a pointer is down on it and over it, `_onPressed` runs every
/// frame; while a pointer is over it, `_onHover` runs every frame (after `_onPressed`). Its
/// graphic takes `_pressedColor` while the pointer is over it. The on-screen game controls use
/// it to write into UIInput each frame they are held.
class UIButtonPress : public engine::Component, public engine::IPointerHandler {
  QT_COMPONENT(UIButtonPress, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  void OnPointerDown(const engine::PointerEventData& e) override;
  void OnPointerUp(const engine::PointerEventData& e) override;
  void OnPointerEnter(const engine::PointerEventData& e) override;
  void OnPointerExit(const engine::PointerEventData& e) override;

  void ChangeColor(bool enter);

  bool pressed() const { return _pressed; }
  bool hovering() const { return _hovering; }
  engine::UIAction& onPressed() { return _onPressed; }
  engine::UIAction& onHover() { return _onHover; }

 private:
  engine::Color _defaultColor{1, 1, 1, 1};
  engine::Color _pressedColor{0.78f, 0.78f, 0.78f, 1};
  bool _pressed = false;
  bool _hovering = false;
  engine::UIAction _onPressed;
  engine::UIAction _onHover;
  engine::Handle<engine::Graphic> _graphic;
};

}  // namespace game
