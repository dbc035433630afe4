/*
 * Each late update checks the EventSystem's selected object against the top FocusScope, then
 * either hides the graphic or lays it around that object. The target's screen corners are
 * converted into the parent's space, and padding, a decaying spring and an alpha wave are added
 * from unscaled time.
 */
#include "engine/ui/FocusHighlight.h"

#include <cmath>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

QT_DEFINE_COMPONENT(FocusHighlight)

void FocusHighlight::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("paddingUnits", _paddingUnits);
  QT_FIELD_AS("springUnits", _springUnits);
  QT_FIELD_AS("springSec", _springSec);
  QT_FIELD_AS("breathHz", _breathHz);
  QT_FIELD_AS("breathAlpha", _breathAlpha);
}

void FocusHighlight::Awake() {
  _graphic = GetComponent<Graphic>();
  if (Graphic* g = _graphic.Get()) {
    // LateUpdate scales this stored alpha; scaling the current one would compound frame after
    // frame until the ring faded out.
    _baseAlpha = g->color().a;
    g->SetRaycastTarget(false);
    g->SetEnabled(false);
  }
}

void FocusHighlight::LateUpdate() {
  Graphic* g = _graphic.Get();
  auto* ring = RectTransform::Of(transform());
  auto* parent = ring ? ring->parentRectTransform() : nullptr;
  if (!g || !parent) return;
  EventSystem* es = EventSystem::current();
  FocusScope* top = FocusScope::Top();
  GameObject* target = es ? es->currentSelectedGameObject() : nullptr;
  auto* targetRect = target ? RectTransform::Of(target->transform()) : nullptr;
  bool show = es && es->navigationActive() && top && targetRect && target->activeInHierarchy() &&
              top->Contains(target);
  if (!show) {
    g->SetEnabled(false);
    // Forgetting the target makes the next showing count as a move, so the spring plays again even
    // on the same element.
    _shownOn.Reset();
    return;
  }
  float now = Time::unscaledTime();
  if (_shownOn.Get() != target) _movedAtSec = now;
  _shownOn = target;

  // The target's screen rectangle in the ring's parent, whose pivot is its centre.
  Rect r = targetRect->screenRect();
  Vector2 lo, hi;
  RectTransform::Affine m = parent->worldMatrix();
  if (!m.InverseApply(r.min(), lo) || !m.InverseApply(r.max(), hi)) return;
  Rect pr = parent->rect();
  float spring = 0.0f;
  if (_springSec > 0 && now - _movedAtSec < _springSec) {
    // k falls from 1 to 0 and is squared to settle softly: 0.09 s into 0.18 s gives k = 0.5, so 10
    // units become 2.5.
    float k = 1.0f - (now - _movedAtSec) / _springSec;
    spring = _springUnits * k * k;
  }
  float pad = _paddingUnits + spring;
  ring->SetAnchorMin({0.5f, 0.5f});
  ring->SetAnchorMax({0.5f, 0.5f});
  ring->SetPivot({0.5f, 0.5f});
  Vector2 centre = (lo + hi) * 0.5f - pr.center();
  ring->SetAnchoredPosition(centre);
  // The anchors meet in one point, so the size delta is the whole size; fabs keeps it positive
  // under a mirroring parent.
  ring->SetSizeDelta({std::fabs(hi.x - lo.x) + 2 * pad, std::fabs(hi.y - lo.y) + 2 * pad});

  float breath = 0.5f + 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * _breathHz * now);
  Color c = g->color();
  c.a = _baseAlpha * (1.0f - _breathAlpha * (1.0f - breath));
  g->SetColor(c);
  g->SetEnabled(true);
}

}  // namespace engine
