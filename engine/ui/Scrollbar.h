#pragma once

#include "engine/core/Event.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIAction.h"

namespace engine {

/// A bar with a handle whose position is a value from 0 to 1 and whose length is `size` (the
/// visible part of what it scrolls). The handle is dragged, or the track clicked to page by
/// one handle length. The handle moves inside its parent (the sliding area).
class Scrollbar : public Selectable, public IDragHandler {
  QT_COMPONENT(Scrollbar, Selectable)

 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  /// A scroll bar follows its view; the focus moves through the view's items instead.
  Scrollbar() { SetNavigable(false); }

  void Reflect(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;

  float value() const { return _value; }
  /// Sets the value (clamped, snapped to steps) and tells the listeners when it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float size() const { return _size; }
  void SetSize(float s);
  int numberOfSteps() const { return _numberOfSteps; }
  void SetNumberOfSteps(int n);
  Direction direction() const { return _direction; }
  void SetDirection(Direction d);
  RectTransform* handleRect() const { return _handleRect.Get(); }
  void SetHandleRect(RectTransform* h);

  void OnPointerDown(const PointerEventData& e) override;
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  bool useDragThreshold() const override { return false; }

  /// Authored listeners run after each change of the value.
  UIAction onValueChanged;
  /// Code listeners get the new value.
  Event<float> valueChanged;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  int axis() const;
  bool reversed() const;
  /// The value the handle's centre would have at a screen point (unclamped); false when the
  /// bar cannot move.
  bool ValueAt(Vector2 screen, Vector2 grabOffset, float& value) const;
  bool PointerOnHandle(Vector2 screen) const;

  Handle<RectTransform> _handleRect;
  Direction _direction = Direction::LeftToRight;
  float _value = 0.0f;
  float _size = 0.2f;
  int _numberOfSteps = 0;
  Vector2 _grabOffset;
};

}  // namespace engine

QT_ENUM_NAMES(engine::Scrollbar::Direction, "LeftToRight", "RightToLeft", "BottomToTop",
              "TopToBottom")
