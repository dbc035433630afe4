/*
 * Pointer events only set two flags and the colour; Update reads the flags each frame and runs the
 * actions. Leaving the button does not clear the press, so a pointer that returns while still down
 * resumes `_onPressed`.
 */
#include "game/ui/UIButtonPress.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace game {

QT_DEFINE_COMPONENT(UIButtonPress)

void UIButtonPress::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_defaultColor);
  QT_FIELD(_pressedColor);
  QT_FIELD(_onPressed);
  QT_FIELD(_onHover);
}

void UIButtonPress::Awake() {
  // Looked up once and kept; without a graphic on this object, ChangeColor does nothing and the
  // actions still run.
  _graphic = GetComponent<engine::Graphic>();
}

void UIButtonPress::Update() {
  if (_pressed) {
    // Held with the pointer moved off: nothing runs until it comes back.
    if (!_hovering) return;
    _onPressed.Invoke();
  }
  if (_hovering) _onHover.Invoke();
}

void UIButtonPress::OnPointerDown(const engine::PointerEventData&) {
  _pressed = true;
}

void UIButtonPress::OnPointerUp(const engine::PointerEventData&) {
  _pressed = false;
}

void UIButtonPress::OnPointerEnter(const engine::PointerEventData&) {
  _hovering = true;
  ChangeColor(true);
}

void UIButtonPress::OnPointerExit(const engine::PointerEventData&) {
  _hovering = false;
  engine::Canvas::ForceUpdateCanvases();
  ChangeColor(false);
}

void UIButtonPress::ChangeColor(bool enter) {
  if (engine::Graphic* g = _graphic.Get()) g->SetColor(enter ? _pressedColor : _defaultColor);
}

}  // namespace game
