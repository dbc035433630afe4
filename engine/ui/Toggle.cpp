/*
 * Flips or sets a two-state switch through Set, which stores the state, refreshes the look objects
 * and then tells listeners.
 */
#include "engine/ui/Toggle.h"

namespace engine {

QT_DEFINE_COMPONENT(Toggle)

void Toggle::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("onLook", _onLook);
  QT_FIELD_AS("offLook", _offLook);
  QT_FIELD_AS("isOn", _isOn);
  QT_FIELD(onValueChanged);
}

void Toggle::Awake() {
  Selectable::Awake();
  // Loading writes _isOn directly, without Set, so the looks are matched to it here.
  UpdateVisuals();
}

void Toggle::SetIsOn(bool on) {
  Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
  Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
  bool changed = on != _isOn;
  _isOn = on;
  // Refreshed even when nothing changed; listeners run only on a change.
  UpdateVisuals();
  if (changed && notify) {
    valueChanged.Invoke(on);
    onValueChanged.Invoke();
  }
}

void Toggle::UpdateVisuals() {
  if (GameObject* on = _onLook.Get()) on->SetActive(_isOn);
  if (GameObject* off = _offLook.Get()) off->SetActive(!_isOn);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  OnSubmit();
}

void Toggle::OnSubmit() {
  if (IsInteractable()) Set(!_isOn, true);
}

}  // namespace engine
