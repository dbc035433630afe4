/*
 * Maps a value range onto the width of a track in both directions: UpdateVisuals turns the value
 * into anchors, and ValueAt turns a pointer position into a value. Presses, drags, navigation
 * steps and range changes end in Set, which limits the value, stores it, redraws and then
 * notifies.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

QT_DEFINE_COMPONENT(Slider)

void Slider::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("fillRect", _fillRect);
  QT_FIELD_AS("handleRect", _handleRect);
  QT_FIELD_AS("minValue", _minValue);
  QT_FIELD_AS("maxValue", _maxValue);
  QT_FIELD_AS("wholeNumbers", _wholeNumbers);
  QT_FIELD_AS("step", _step);
  QT_FIELD_AS("value", _value);
  QT_FIELD(onValueChanged);
}

void Slider::Awake() {
  Selectable::Awake();
  Set(_value, false);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Slider::SetRange(float minValue, float maxValue) {
  _minValue = minValue;
  _maxValue = maxValue;
  Set(_value, true);
}

float Slider::normalizedValue() const {
  float span = _maxValue - _minValue;
  return span > 0.0f ? Mathf::Clamp01((_value - _minValue) / span) : 0.0f;
}

void Slider::Set(float v, bool notify) {
  float lo = std::min(_minValue, _maxValue), hi = std::max(_minValue, _maxValue);
  // std::clamp lets NaN through, and since NaN differs from itself, each later call would count as
  // a change.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (_wholeNumbers) v = std::round(v);
  bool changed = v != _value;
  _value = v;
  UpdateVisuals();
  // Listeners run last, so one that reads the value sees the new one, and one that sets the same
  // value again causes no second round.
  if (changed && notify) {
    valueChanged.Invoke(v);
    onValueChanged.Invoke();
  }
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  if (RectTransform* f = _fillRect.Get()) {
    f->SetAnchorMin({0, 0});
    f->SetAnchorMax({n, 1});
  }
  if (RectTransform* h = _handleRect.Get()) {
    h->SetAnchorMin({n, 0});
    h->SetAnchorMax({n, 1});
  }
}

bool Slider::ValueAt(Vector2 screen, float& value) const {
  // The track is the parent of the fill (or of the handle): values run along its width.
  RectTransform* part = _fillRect.Get() ? _fillRect.Get() : _handleRect.Get();
  RectTransform* track = part ? part->parentRectTransform() : rectTransform();
  Vector2 local;
  if (!track || !track->ScreenPointToLocalPoint(screen, local)) return false;
  Rect r = track->rect();
  if (!(r.width > 0.0f)) return false;
  float n = Mathf::Clamp01((local.x - r.xMin()) / r.width);
  // On a track 200 wide with a range of 0 to 10, a point 50 from the left gives 2.5.
  value = _minValue + (_maxValue - _minValue) * n;
  return true;
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  float v;
  if (ValueAt(e.position, v)) Set(v, true);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (!IsInteractable()) return;
  float v;
  if (ValueAt(e.position, v)) Set(v, true);
}

bool Slider::OnMove(MoveDirection direction) {
  if (direction != MoveDirection::Left && direction != MoveDirection::Right) return false;
  float step = _step > 0.0f ? _step : (_maxValue - _minValue) / 10.0f;
  // A tenth of 0 to 4 would round to 0 and never move the value, so whole numbers step by at least
  // 1.
  if (_wholeNumbers) step = std::max(1.0f, std::round(step));
  Set(_value + (direction == MoveDirection::Right ? step : -step), true);
  // Reported as used even at the end of the range, so the focus does not slip away when the value
  // can go no further.
  return true;
}

}  // namespace engine
