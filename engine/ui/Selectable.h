#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/IPointerHandler.h"

namespace engine {

class Graphic;
class RectTransform;

/// Base of the interactive elements: follows the pointer (normal, highlighted, pressed) and the
/// interactable flag (disabled), and tints its target graphic to match. The tint multiplies
/// the graphic's own colour, so code that colours the graphic keeps working.
class Selectable : public Component, public IPointerHandler {
  QT_COMPONENT(Selectable, Component)

 public:
  enum class Transition { None = 0, ColorTint = 1 };
  /// A step of keyboard or gamepad navigation, on screen (Up is towards the top).
  enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3 };
  enum class SelectionState {
    Normal = 0,
    Highlighted = 1,
    Pressed = 2,
    Selected = 3,
    Disabled = 4
  };

  /// Tints per state; fadeDuration in seconds of unscaled time.
  struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
    void Reflect(FieldVisitor& v);
  };

  void Reflect(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  bool interactable() const { return _interactable; }
  void SetInteractable(bool on);
  /// True when it and its object are active and it is interactable.
  bool IsInteractable() const { return _interactable && isActiveAndEnabled(); }
  /// Whether keyboard and gamepad focus may land here (interactable, and not opted out).
  bool IsNavigable() const { return _navigable && IsInteractable(); }
  void SetNavigable(bool on) { _navigable = on; }

  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g);
  const ColorBlock& colors() const { return _colors; }
  void SetColors(const ColorBlock& c);
  Transition transition() const { return _transition; }
  RectTransform* rectTransform() const;

  SelectionState currentSelectionState() const;
  bool isPointerInside() const { return _pointerInside; }
  bool isPointerDown() const { return _pointerDown; }
  bool isSelected() const { return _selected; }

  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  /// Called by the EventSystem when the selection moves to or away from this element.
  virtual void OnSelect();
  virtual void OnDeselect();
  /// A navigation step while this element has the focus; true when the element used it (a
  /// slider turns left and right into its value), false to let the focus move on.
  virtual bool OnMove(MoveDirection direction) {
    (void)direction;
    return false;
  }
  /// Enter or the gamepad's A while this element has the focus.
  virtual void OnSubmit() {}

  /// The navigable Selectable that a step from `from` in `direction` reaches among
  /// `candidates`: the nearest one beyond `from`'s edge, favouring those in line with it.
  static Selectable* FindInDirection(const Selectable* from, MoveDirection direction,
                                     const std::vector<Selectable*>& candidates);

 protected:
  void UpdateTint(bool instant);

 private:
  bool _interactable = true;
  bool _navigable = true;
  Transition _transition = Transition::ColorTint;
  ColorBlock _colors;
  Handle<Graphic> _targetGraphic;
  bool _pointerInside = false;
  bool _pointerDown = false;
  bool _selected = false;
};

}  // namespace engine

QT_ENUM_NAMES(engine::Selectable::Transition, "None", "ColorTint")
QT_ENUM_NAMES(engine::Selectable::MoveDirection, "Left", "Up", "Right", "Down")
