#pragma once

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

 protected:
  void UpdateTint(bool instant);

 private:
  bool _interactable = true;
  Transition _transition = Transition::ColorTint;
  ColorBlock _colors;
  Handle<Graphic> _targetGraphic;
  bool _pointerInside = false;
  bool _pointerDown = false;
  bool _selected = false;
};

}  // namespace engine

QT_ENUM_NAMES(engine::Selectable::Transition, "None", "ColorTint")
