#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIAction.h"

namespace engine {

/// A clickable element: runs its authored onClick action when clicked while interactable.
class Button : public Selectable {
  QT_COMPONENT(Button, Selectable)

 public:
  void Reflect(FieldVisitor& v) override;
  void OnPointerClick(const PointerEventData& e) override;
  /// Enter or A presses the button as a click does.
  void OnSubmit() override { Press(); }

  /// Clicks the button from code (does nothing when not interactable).
  void Press();

  UIAction onClick;

  /// Raised after any button ran its click (the menus' click sound listens to it).
  static Event<Button*>& AnyPressed();
};

}  // namespace engine
