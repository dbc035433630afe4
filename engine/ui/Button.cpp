#include "engine/ui/Button.h"

#include "engine/ui/MethodRegistry.h"

namespace engine {

QT_REGISTER_COMPONENT(Button)
QT_METHOD(Button, Press)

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
