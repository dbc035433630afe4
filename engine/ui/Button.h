#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIAction.h"

namespace engine {

/// A clickable element: runs its authored onClick action when clicked while interactable.
class Button : public Selectable {
  QT_COMPONENT(Button, Selectable)

 public:
  void Reflect(FieldVisitor& v) override;
  void OnPointerClick(const PointerEventData& e) override;

  /// Clicks the button from code (does nothing when not interactable).
  void Press();

  UIAction onClick;
};

}  // namespace engine
