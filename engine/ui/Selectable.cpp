/*
 * Keeps flags for pointer inside, pointer down and selected, and derives from them and the
 * interactable flag one state that picks the tint of the target graphic. The event handlers set a
 * flag and call UpdateTint, which works out the state afresh, so no combined state is stored that
 * could go stale. Navigation is separate: it picks the next element from the screen rectangles of
 * the candidates, with no stored links between elements.
 */
#include "engine/ui/Selectable.h"

#include <cmath>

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
  QT_FIELD_AS("navigable", _navigable);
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
  // Forgets the pointer and the selection, so the element does not come back highlighted or
  // pressed when enabled again.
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
  // A press does not survive being switched off, so switching back on under a held pointer shows
  // no pressed tint.
  if (!on) _pointerDown = false;
  UpdateTint(false);
}

void Selectable::SetColors(const ColorBlock& c) {
  _colors = c;
  UpdateTint(true);
}

// The order of the tests is the priority. Pressed needs the pointer inside as well, so dragging
// off a held element drops the pressed tint and coming back restores it.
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
    // White is neutral when multiplied, so this clears a tint left from before.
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
  // The multiplier scales alpha too: at 2, a disabled alpha of 0.5 becomes 1.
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

namespace engine {

Selectable* Selectable::FindInDirection(const Selectable* from, MoveDirection direction,
                                        const std::vector<Selectable*>& candidates) {
  RectTransform* fromRect = from ? from->rectTransform() : nullptr;
  if (!fromRect) return nullptr;
  Vector2 dir;
  switch (direction) {
    case MoveDirection::Left:
      dir = {-1, 0};
      break;
    case MoveDirection::Up:
      dir = {0, 1};
      break;
    case MoveDirection::Right:
      dir = {1, 0};
      break;
    case MoveDirection::Down:
      dir = {0, -1};
      break;
  }
  Rect a = fromRect->screenRect();
  const bool horizontal = dir.x != 0;
  // Along the step and across it, for a rectangle: its near and far edges, its span across.
  auto along = [&](const Rect& r, bool nearEdge) {
    float lo = horizontal ? r.xMin() : r.yMin(), hi = horizontal ? r.xMax() : r.yMax();
    // The sign makes both edges grow in the direction of the step. Going left from 100..200 to
    // 20..80, the far edge is -100 and the near edge -80, a gap of 20.
    float sign = horizontal ? dir.x : dir.y;
    return sign > 0 ? (nearEdge ? lo : hi) * sign : (nearEdge ? hi : lo) * sign;
  };
  auto across = [&](const Rect& r, float& lo, float& hi) {
    lo = horizontal ? r.yMin() : r.xMin();
    hi = horizontal ? r.yMax() : r.xMax();
  };
  float fromLo, fromHi;
  across(a, fromLo, fromHi);
  const float fromEdge = along(a, false);
  const float fromMid = (fromLo + fromHi) * 0.5f;
  Vector2 start = a.center() + Vector2{dir.x * a.width * 0.5f, dir.y * a.height * 0.5f};

  // First choice: the nearest element in line (overlapping the source across the step), the
  // next row before one further off; among equals, the one closest to the source's middle.
  Selectable* inLine = nullptr;
  float bestGap = 0, bestOff = 0;
  // Else: the best by angle and distance, as the crow flies.
  Selectable* best = nullptr;
  float bestScore = 0.0f;
  for (Selectable* c : candidates) {
    if (!c || c == from || !c->IsNavigable()) continue;
    RectTransform* rt = c->rectTransform();
    if (!rt) continue;
    Rect r = rt->screenRect();
    Vector2 to = r.center() - start;
    // The centre must lie over half a unit beyond the middle of the source's leaving edge; this
    // also keeps the squared length used below from being zero.
    if (Vector2::Dot(dir, to) <= 0.5f) continue;
    float lo, hi;
    across(r, lo, hi);
    if (lo < fromHi - 0.5f && hi > fromLo + 0.5f) {
      float gap = along(r, true) - fromEdge;
      float off = std::fabs((lo + hi) * 0.5f - fromMid);
      // Gaps within half a unit count as equal, so slight misalignments in a row do not outweigh
      // closeness to the source's middle.
      if (!inLine || gap < bestGap - 0.5f || (std::fabs(gap - bestGap) <= 0.5f && off < bestOff)) {
        inLine = c;
        bestGap = gap;
        bestOff = off;
      }
      continue;
    }
    // This is the cosine of the angle over the distance: going right, an offset of (40, 10) scores
    // 40 / 1700, about 0.024, and beats (30, 40) with 30 / 2500 = 0.012.
    float score = Vector2::Dot(dir, to) / to.SqrMagnitude();
    if (score > bestScore) {
      bestScore = score;
      best = c;
    }
  }
  if (inLine) return inLine;
  return best;
}

}  // namespace engine
