#pragma once

#include "engine/core/Event.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIAction.h"

namespace engine {

/// A horizontal slider: a value between minValue and maxValue shown by a fill (whose right
/// anchor follows the value) and a handle (whose anchors sit at the value) inside the track,
/// their common parent. A press or drag on the slider sets the value under the pointer; with
/// the focus, left and right step it by `step` (a tenth of the range when 0) instead of moving
/// the focus.
class Slider : public Selectable, public IDragHandler {
  QT_COMPONENT(Slider, Selectable)

 public:
  void Reflect(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;

  float value() const { return _value; }
  /// Clamps (and rounds with wholeNumbers) and tells the listeners when it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float minValue() const { return _minValue; }
  float maxValue() const { return _maxValue; }
  void SetRange(float minValue, float maxValue);
  /// The value as a fraction of the range, 0..1.
  float normalizedValue() const;

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  bool useDragThreshold() const override { return false; }
  bool OnMove(MoveDirection direction) override;

  /// Authored listeners run after each change of the value.
  UIAction onValueChanged;
  /// Code listeners get the new value.
  Event<float> valueChanged;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  bool ValueAt(Vector2 screen, float& value) const;

  Handle<RectTransform> _fillRect;
  Handle<RectTransform> _handleRect;
  float _minValue = 0.0f;
  float _maxValue = 1.0f;
  bool _wholeNumbers = false;
  float _step = 0.0f;
  float _value = 0.0f;
};

}  // namespace engine
