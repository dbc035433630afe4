/*
 * Turns pointer input into a clamped, optionally stepped value and shows it by moving the handle's
 * anchors within its parent. Presses, drags and the value setters all go through Set, which stores
 * the value, redraws and only then notifies. ValueAt undoes the mapping of UpdateVisuals, from a
 * screen point back to a value, so a change to the geometry of one needs the same change in the
 * other.
 */
#include "engine/ui/Scrollbar.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

QT_DEFINE_COMPONENT(Scrollbar)

void Scrollbar::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("handleRect", _handleRect);
  QT_FIELD_AS("direction", _direction);
  QT_FIELD_AS("value", _value);
  QT_FIELD_AS("size", _size);
  QT_FIELD_AS("numberOfSteps", _numberOfSteps);
  QT_FIELD(onValueChanged);
}

void Scrollbar::Awake() {
  Selectable::Awake();
  Set(_value, false);
  // Set above has already placed the handle with the unclamped size, so the visuals are redone
  // once the size is clamped.
  _size = Mathf::Clamp01(_size);
  UpdateVisuals();
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

int Scrollbar::axis() const {
  return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft ? 0 : 1;
}

bool Scrollbar::reversed() const {
  return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
}

void Scrollbar::SetHandleRect(RectTransform* h) {
  _handleRect = h;
  UpdateVisuals();
}

void Scrollbar::SetValue(float v) {
  Set(v, true);
}
void Scrollbar::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Scrollbar::Set(float v, bool notify) {
  v = Mathf::Clamp01(v);
  if (_numberOfSteps > 1) {
    // Steps count positions, so 5 of them leave 4 gaps: 0.6 becomes round(2.4) / 4 = 0.5.
    float steps = static_cast<float>(_numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  bool changed = v != _value;
  _value = v;
  UpdateVisuals();
  if (changed && notify) {
    valueChanged.Invoke(v);
    onValueChanged.Invoke();
  }
}

void Scrollbar::SetSize(float s) {
  _size = Mathf::Clamp01(s);
  UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int n) {
  _numberOfSteps = n;
  Set(_value, true);
}

void Scrollbar::SetDirection(Direction d) {
  _direction = d;
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  RectTransform* h = _handleRect.Get();
  if (!h) return;
  float movement = _value * (1.0f - _size);
  // Reversed bars measure from the far end: value 0.25 and size 0.2 give movement 0.2 and anchors
  // 0.6 to 0.8.
  float lo = reversed() ? 1.0f - movement - _size : movement;
  Vector2 aMin{0, 0}, aMax{1, 1};
  if (axis() == 0) {
    aMin.x = lo;
    aMax.x = lo + _size;
  } else {
    aMin.y = lo;
    aMax.y = lo + _size;
  }
  h->SetAnchorMin(aMin);
  h->SetAnchorMax(aMax);
}

bool Scrollbar::ValueAt(Vector2 screen, Vector2 grabOffset, float& value) const {
  RectTransform* h = _handleRect.Get();
  RectTransform* area = h ? h->parentRectTransform() : nullptr;
  if (!area) return false;
  Vector2 local;
  if (!area->ScreenPointToLocalPoint(screen, local)) return false;
  Rect r = area->rect();
  int a = axis();
  float length = a == 0 ? r.width : r.height;
  float travel = length * (1.0f - _size);
  // A handle as long as the track has no travel, which would be a division by zero below.
  if (!(travel > 0.0f)) return false;
  float p =
      (a == 0 ? local.x - r.xMin() : local.y - r.yMin()) - (a == 0 ? grabOffset.x : grabOffset.y);
  // The handle's centre starts half a handle in: 100 along a track of 200 with size 0.2 gives (100
  // - 20) / 160 = 0.5.
  float v = (p - length * _size * 0.5f) / travel;
  value = reversed() ? 1.0f - v : v;
  return true;
}

bool Scrollbar::PointerOnHandle(Vector2 screen) const {
  RectTransform* h = _handleRect.Get();
  return h && h->ContainsScreenPoint(screen);
}

void Scrollbar::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable() || PointerOnHandle(e.position)) return;
  // A click on the track pages one handle length towards the pointer.
  float at;
  if (!ValueAt(e.position, {}, at)) return;
  Set(_value + (at > _value ? _size : -_size), true);
}

void Scrollbar::OnBeginDrag(const PointerEventData& e) {
  // Cleared first, so a drag begun off the handle centres it on the pointer instead of reusing an
  // old offset.
  _grabOffset = {};
  RectTransform* h = _handleRect.Get();
  RectTransform* area = h ? h->parentRectTransform() : nullptr;
  if (!area || !PointerOnHandle(e.pressPosition)) return;
  // Keep the spot where the handle was grabbed under the pointer.
  Vector2 pointer, centre;
  Rect hr = h->rect();
  Vector2 handleCentre = h->worldMatrix().Apply(hr.center());
  if (area->ScreenPointToLocalPoint(e.pressPosition, pointer) &&
      area->ScreenPointToLocalPoint(handleCentre, centre))
    _grabOffset = pointer - centre;
}

void Scrollbar::OnDrag(const PointerEventData& e) {
  if (!IsInteractable()) return;
  float v;
  if (ValueAt(e.position, _grabOffset, v)) Set(v, true);
}

}  // namespace engine
