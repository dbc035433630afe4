/*
 * Routes pointer clicks into one interactability-guarded press, which runs the button's own action
 * before the shared event.
 */
#include "engine/ui/Button.h"

namespace engine {

QT_DEFINE_COMPONENT(Button)

void Button::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(onClick);
}

void Button::OnPointerClick(const PointerEventData&) {
  Press();
}

Event<Button*>& Button::AnyPressed() {
  // Constructed on first use, then shared by every button.
  static Event<Button*> event;
  return event;
}

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
  AnyPressed().Invoke(this);
}

}  // namespace engine
