#include "engine/ui/Selectable.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

QT_DEFINE_COMPONENT(Selectable)

void Selectable::ColorBlock::Reflect(FieldVisitor& v) {
  QT_FIELD(normalColor);
  QT_FIELD(highlightedColor);
  QT_FIELD(pressedColor);
  QT_FIELD(selectedColor);
  QT_FIELD(disabledColor);
  QT_FIELD(colorMultiplier);
  QT_FIELD(fadeDuration);
}

void Selectable::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("interactable", _interactable);
  QT_FIELD_AS("transition", _transition);
  QT_FIELD_AS("colors", _colors);
  QT_FIELD_AS("targetGraphic", _targetGraphic);
}

void Selectable::Awake() {
  if (!_targetGraphic.IsSet()) _targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  UpdateTint(true);
}

void Selectable::OnDisable() {
  _pointerInside = _pointerDown = _selected = false;
  UpdateTint(true);
}

RectTransform* Selectable::rectTransform() const {
  return RectTransform::Of(transform());
}

Graphic* Selectable::targetGraphic() const {
  return _targetGraphic.Get();
}

void Selectable::SetTargetGraphic(Graphic* g) {
  _targetGraphic = g;
  UpdateTint(true);
}

void Selectable::SetInteractable(bool on) {
  if (_interactable == on) return;
  _interactable = on;
  if (!on) _pointerDown = false;
  UpdateTint(false);
}

void Selectable::SetColors(const ColorBlock& c) {
  _colors = c;
  UpdateTint(true);
}

Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!_interactable) return SelectionState::Disabled;
  if (_pointerDown && _pointerInside) return SelectionState::Pressed;
  if (_selected) return SelectionState::Selected;
  if (_pointerInside) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::UpdateTint(bool instant) {
  Graphic* g = _targetGraphic.Get();
  if (!g) return;
  if (_transition == Transition::None) {
    g->CrossFadeColor(Color::white(), 0.0f);
    return;
  }
  Color c;
  switch (currentSelectionState()) {
    case SelectionState::Normal:
      c = _colors.normalColor;
      break;
    case SelectionState::Highlighted:
      c = _colors.highlightedColor;
      break;
    case SelectionState::Pressed:
      c = _colors.pressedColor;
      break;
    case SelectionState::Selected:
      c = _colors.selectedColor;
      break;
    case SelectionState::Disabled:
      c = _colors.disabledColor;
      break;
  }
  float m = _colors.colorMultiplier;
  c = {c.r * m, c.g * m, c.b * m, c.a * m};
  g->CrossFadeColor(c, instant ? 0.0f : _colors.fadeDuration);
}

void Selectable::OnPointerEnter(const PointerEventData&) {
  _pointerInside = true;
  UpdateTint(false);
}

void Selectable::OnPointerExit(const PointerEventData&) {
  _pointerInside = false;
  UpdateTint(false);
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  _pointerDown = true;
  UpdateTint(false);
}

void Selectable::OnPointerUp(const PointerEventData&) {
  _pointerDown = false;
  UpdateTint(false);
}

void Selectable::OnSelect() {
  _selected = true;
  UpdateTint(false);
}

void Selectable::OnDeselect() {
  _selected = false;
  UpdateTint(false);
}

}  // namespace engine
