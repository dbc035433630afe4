#pragma once

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIAction.h"

namespace engine {

/// An on/off switch: a click, Enter or A flips it. The object `onLook` (a check mark, a knob at
/// the right) is shown while it is on and `offLook` while it is off; either may be unset.
class Toggle : public Selectable {
  QT_COMPONENT(Toggle, Selectable)

 public:
  void Reflect(FieldVisitor& v) override;
  void Awake() override;

  bool isOn() const { return _isOn; }
  /// Sets the state and tells the listeners when it changed.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void SetLooks(GameObject* onLook, GameObject* offLook) {
    _onLook = onLook;
    _offLook = offLook;
    UpdateVisuals();
  }

  void OnPointerClick(const PointerEventData& e) override;
  void OnSubmit() override;

  /// Authored listeners run after each change.
  UIAction onValueChanged;
  /// Code listeners get the new state.
  Event<bool> valueChanged;

 private:
  void Set(bool on, bool notify);
  void UpdateVisuals();

  Handle<GameObject> _onLook;
  Handle<GameObject> _offLook;
  bool _isOn = false;
};

}  // namespace engine
