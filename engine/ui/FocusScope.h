#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIAction.h"

namespace engine {

/// A screen or panel that takes keyboard and gamepad focus while it is shown. The scope shown
/// last is on top: arrow keys, the d-pad and the left stick move the focus only among its
/// Selectables, Enter / A confirm, and Escape / B run its `onBack` (usually "close me"). Each
/// scope remembers what had focus in it, so closing a screen gives the focus back to the button
/// that opened it. Without a shown scope the keyboard and gamepad do not touch the UI (the game
/// scene's controls stay the game's).
class FocusScope : public Component {
  QT_COMPONENT(FocusScope, Component)

 public:
  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  /// The scope shown last and still shown, or null.
  static FocusScope* Top();

  /// What gets the focus when the scope opens (else its first navigable Selectable).
  Selectable* firstSelected() const { return _firstSelected.Get(); }
  void SetFirstSelected(Selectable* s) { _firstSelected = s; }
  /// The element that last had the focus in this scope, or null.
  GameObject* lastSelected() const { return _lastSelected.Get(); }
  void SetLastSelected(GameObject* go) { _lastSelected = go; }
  /// Whether `go` lies inside this scope (itself or below it).
  bool Contains(const GameObject* go) const;
  /// Unscaled time at which the scope was last shown.
  float openedAt() const { return _openedAt; }
  /// Enter / A are ignored for this long after the scope opens (unscaled seconds), so a panel
  /// that pops up during play is not confirmed by a press meant for the game.
  float submitDelaySec() const { return _submitDelaySec; }

  /// What Escape / B does while this scope is on top; nothing when it has no listeners.
  UIAction onBack;

 private:
  Handle<Selectable> _firstSelected;
  Handle<GameObject> _lastSelected;
  float _openedAt = 0.0f;
  float _submitDelaySec = 0.0f;
};

}  // namespace engine
