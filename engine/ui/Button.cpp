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

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace engine
