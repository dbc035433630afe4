/*
 * Scrolls by changing the content's anchored position, in response to drags, the wheel, scroll
 * bars and focus changes. Limits come from comparing the boxes of content and view, both in
 * viewport space; CalculateOffset turns that into the correction needed to get back inside the
 * ends. The input handlers move the content or leave state behind (_dragging, _revealing,
 * _velocity), and LateUpdate carries on from it with the reveal, the spring and the inertia.
 * LateUpdate then reports a moved content through onValueChanged and refreshes the bars, which are
 * connected only while the component is enabled.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace engine {

QT_DEFINE_COMPONENT(ScrollRect)

namespace {

float Axis(const Vector2& v, int a) {
  return a == 0 ? v.x : v.y;
}
float& Axis(Vector2& v, int a) {
  return a == 0 ? v.x : v.y;
}

/// How far the content follows a pull past its end: less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // k stays below 1, so the content never gets a full view length past its end, however far the
  // pull goes.
  float k = 1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f);
  return k * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

/// Critically damped approach towards `target` (the usual game spring).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // A step that would pass the target ends on it, and the velocity becomes 0 because out already
  // equals target.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

}  // namespace

void ScrollRect::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("content", _content);
  QT_FIELD_AS("viewport", _viewport);
  QT_FIELD_AS("horizontal", _horizontal);
  QT_FIELD_AS("vertical", _vertical);
  QT_FIELD_AS("movementType", _movementType);
  QT_FIELD_AS("elasticity", _elasticity);
  QT_FIELD_AS("inertia", _inertia);
  QT_FIELD_AS("decelerationRate", _decelerationRate);
  QT_FIELD_AS("scrollSensitivity", _scrollSensitivity);
  QT_FIELD_AS("horizontalScrollbar", _horizontalScrollbar);
  QT_FIELD_AS("verticalScrollbar", _verticalScrollbar);
  QT_FIELD(onValueChanged);
}

void ScrollRect::OnEnable() {
  if (Scrollbar* h = _horizontalScrollbar.Get())
    _horizontalBarMoved = h->valueChanged.Add(this, &ScrollRect::OnHorizontalBar);
  if (Scrollbar* vb = _verticalScrollbar.Get())
    _verticalBarMoved = vb->valueChanged.Add(this, &ScrollRect::OnVerticalBar);
  // The first LateUpdate after enabling only records the position, so moves made while disabled
  // raise no event and give no drag speed.
  _hasPrevious = false;
  UpdateScrollbars();
}

void ScrollRect::OnDisable() {
  _horizontalBarMoved.Disconnect();
  _verticalBarMoved.Disconnect();
  // Further OnDrag calls are ignored until a new OnBeginDrag.
  _dragging = false;
  _velocity = {};
}

Scrollbar* ScrollRect::horizontalScrollbar() const {
  return _horizontalScrollbar.Get();
}
Scrollbar* ScrollRect::verticalScrollbar() const {
  return _verticalScrollbar.Get();
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* bar) {
  _horizontalBarMoved.Disconnect();
  _horizontalScrollbar = bar;
  // A bar set while disabled is connected later by OnEnable.
  if (bar && isActiveAndEnabled())
    _horizontalBarMoved = bar->valueChanged.Add(this, &ScrollRect::OnHorizontalBar);
  UpdateScrollbars();
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* bar) {
  _verticalBarMoved.Disconnect();
  _verticalScrollbar = bar;
  if (bar && isActiveAndEnabled())
    _verticalBarMoved = bar->valueChanged.Add(this, &ScrollRect::OnVerticalBar);
  UpdateScrollbars();
}

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = _viewport.Get()) return v;
  return RectTransform::Of(transform());
}

ScrollRect::Box ScrollRect::ViewBounds() const {
  RectTransform* v = viewport();
  if (!v) return {};
  Rect r = v->rect();
  return {r.min(), r.max()};
}

ScrollRect::Box ScrollRect::ContentBounds() const {
  RectTransform* c = _content.Get();
  RectTransform* v = viewport();
  if (!c || !v) return {};
  Vector3 corners[4];
  // Going through world space takes in the content's own scale and rotation; the box is the
  // axis-aligned one around its corners.
  c->GetWorldCorners(corners);
  RectTransform::Affine vm = v->worldMatrix();
  // Starts inside out, so the first corner sets both ends.
  Box b{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
        {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()}};
  for (const Vector3& w : corners) {
    Vector2 l;
    if (!vm.InverseApply({w.x, w.y}, l)) return {};
    b.min = {std::min(b.min.x, l.x), std::min(b.min.y, l.y)};
    b.max = {std::max(b.max.x, l.x), std::max(b.max.y, l.y)};
  }
  // Content smaller than the view behaves as if it filled the view around its pivot.
  Box view = ViewBounds();
  Vector2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a) {
    // In a view 300 tall, content 100 tall with pivot y 1 has an excess of 200: min drops by 200
    // and max stays, so the content rests at the top.
    float excess = Axis(view.size(), a) - Axis(b.size(), a);
    if (excess > 0) {
      Axis(b.min, a) -= excess * Axis(pivot, a);
      Axis(b.max, a) += excess * (1.0f - Axis(pivot, a));
    }
  }
  return b;
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (_movementType == MovementType::Unrestricted) return offset;
  Box view = ViewBounds(), content = ContentBounds();
  // Tests a move before it is made. With the view at -300..0 and the content at -1000..0, a delta
  // of -20 in y leaves the top at -20, so the offset is +20.
  content.min += delta;
  content.max += delta;
  bool on[2] = {_horizontal, _vertical};
  for (int a = 0; a < 2; ++a) {
    if (!on[a]) continue;
    float lo = Axis(content.min, a), hi = Axis(content.max, a);
    float viewLo = Axis(view.min, a), viewHi = Axis(view.max, a);
    // A list reads from the left and from the top, so those ends win when both are off.
    if (a == 0) {
      if (lo > viewLo)
        Axis(offset, a) = viewLo - lo;
      else if (hi < viewHi)
        Axis(offset, a) = viewHi - hi;
    } else {
      if (hi < viewHi)
        Axis(offset, a) = viewHi - hi;
      else if (lo > viewLo)
        Axis(offset, a) = viewLo - lo;
    }
  }
  return offset;
}

Vector2 ScrollRect::normalizedPosition() const {
  Box view = ViewBounds(), content = ContentBounds();
  Vector2 out;
  for (int a = 0; a < 2; ++a) {
    float hidden = Axis(content.size(), a) - Axis(view.size(), a);
    if (hidden <= 0.0001f) {
      // With nothing to scroll there is no range to divide by, so the result is only 0 or 1.
      Axis(out, a) = Axis(view.min, a) > Axis(content.min, a) + 0.0001f ? 1.0f : 0.0f;
      continue;
    }
    // For a view at 0..300 and content at -100..600, 400 units are hidden and 100 of them lie
    // before the view, giving 0.25.
    Axis(out, a) = (Axis(view.min, a) - Axis(content.min, a)) / hidden;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  SetNormalized(0, p.x);
  SetNormalized(1, p.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
  SetNormalized(0, v);
}
void ScrollRect::SetVerticalNormalizedPosition(float v) {
  SetNormalized(1, v);
}

void ScrollRect::SetNormalized(int a, float value) {
  RectTransform* c = _content.Get();
  if (!c) return;
  Box view = ViewBounds(), content = ContentBounds();
  float hidden = Axis(content.size(), a) - Axis(view.size(), a);
  // The inverse of normalizedPosition: 0.25 of 400 hidden units puts the content's min 100 below
  // the view's. The value is not clamped, so one outside 0..1 moves past an end.
  float wantedMin = Axis(view.min, a) - value * std::max(0.0f, hidden);
  float move = wantedMin - Axis(content.min, a);
  if (std::fabs(move) < 0.001f) return;
  Vector2 p = c->anchoredPosition();
  Axis(p, a) += move;
  c->SetAnchoredPosition(p);
  // Leftover inertia would carry the content away from the position just asked for.
  _velocity = {};
  UpdateScrollbars();
}

void ScrollRect::SetContentPosition(Vector2 p) {
  RectTransform* c = _content.Get();
  if (!c) return;
  Vector2 cur = c->anchoredPosition();
  // An axis that is switched off keeps its position. The velocity is left alone, since LateUpdate
  // moves the content through here while it coasts.
  if (!_horizontal) p.x = cur.x;
  if (!_vertical) p.y = cur.y;
  if (p == cur) return;
  c->SetAnchoredPosition(p);
  UpdateScrollbars();
}

// Does not test the rectangle: a point outside the viewport also succeeds, so a drag goes on
// beyond its edges. It fails only without a viewport or when the point cannot be mapped onto its
// plane.
bool ScrollRect::PointerInViewport(Vector2 screen, Vector2& local) const {
  RectTransform* v = viewport();
  return v && v->ScreenPointToLocalPoint(screen, local);
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
  RectTransform* c = _content.Get();
  if (!c || !isActiveAndEnabled()) return;
  _revealing = false;
  // From the press point, so the content stays under the finger across the drag threshold.
  if (!PointerInViewport(e.pressPosition, _pointerStart)) return;
  _contentStart = c->anchoredPosition();
  _velocity = {};
  _dragging = true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  RectTransform* c = _content.Get();
  Vector2 local;
  if (!_dragging || !c || !PointerInViewport(e.position, local)) return;
  // Measured from the start of the drag, not from the last event, so the rubber band's reduction
  // does not build up from one event to the next.
  Vector2 p = _contentStart + (local - _pointerStart);
  Vector2 offset = CalculateOffset(p - c->anchoredPosition());
  p += offset;
  // The offset has put the content back at its end; the rubber band now lets part of the pull
  // through. Pulled 100 past the end of a 400 unit view, the content sits about 48 past it.
  if (_movementType == MovementType::Elastic) {
    Box view = ViewBounds();
    if (offset.x != 0) p.x -= RubberDelta(offset.x, view.size().x);
    if (offset.y != 0) p.y -= RubberDelta(offset.y, view.size().y);
  }
  SetContentPosition(p);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
  // The velocity is kept, so LateUpdate lets the content coast on after release.
  _dragging = false;
}

void ScrollRect::OnScroll(const PointerEventData& e) {
  RectTransform* c = _content.Get();
  if (!c || !isActiveAndEnabled()) return;
  // The wheel's y grows away from the user, which should bring the top into view.
  Vector2 delta{e.scrollDelta.x, -e.scrollDelta.y};
  // A view with one axis takes the stronger wheel direction, so a sideways wheel also scrolls a
  // vertical list.
  if (_vertical && !_horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  } else if (_horizontal && !_vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  _revealing = false;
  Vector2 p = c->anchoredPosition() + delta * _scrollSensitivity;
  // The wheel stops at the ends even in Elastic mode; only drags and inertia go past them.
  if (_movementType != MovementType::Unrestricted) p += CalculateOffset(p - c->anchoredPosition());
  _velocity = {};
  SetContentPosition(p);
}

// Only sets the target; LateUpdate does the moving, over several frames.
void ScrollRect::Reveal(RectTransform* item) {
  RectTransform* c = _content.Get();
  RectTransform* v = viewport();
  if (!c || !v) return;
  Vector3 corners[4];
  item->GetWorldCorners(corners);
  RectTransform::Affine vm = v->worldMatrix();
  Vector2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vector2 hi{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (const Vector3& w : corners) {
    Vector2 l;
    if (!vm.InverseApply({w.x, w.y}, l)) return;
    lo = {std::min(lo.x, l.x), std::min(lo.y, l.y)};
    hi = {std::max(hi.x, l.x), std::max(hi.y, l.y)};
  }
  Box view = ViewBounds();
  // A little of the next row shows, so the player sees there is more.
  const float margin = 12.0f;
  Vector2 move;
  bool on[2] = {_horizontal, _vertical};
  for (int a = 0; a < 2; ++a) {
    if (!on[a]) continue;
    // With the view at -300..0 and the item at -350..-310, over is -298 and under is 62, so the
    // content moves up by 62. An item too large for the view is aligned by its top or right end,
    // as over is tested first.
    float over = Axis(hi, a) + margin - Axis(view.max, a);
    float under = Axis(view.min, a) - (Axis(lo, a) - margin);
    if (over > 0)
      Axis(move, a) = -over;
    else if (under > 0)
      Axis(move, a) = under;
  }
  if (move.x == 0 && move.y == 0) return;
  Vector2 target = c->anchoredPosition() + move;
  // Keeps the margin from pulling the first or last item's end away from the view's edge.
  if (_movementType != MovementType::Unrestricted) target += CalculateOffset(move);
  _revealTarget = target;
  _revealing = true;
  _velocity = {};
}

void ScrollRect::LateUpdate() {
  RectTransform* c = _content.Get();
  if (!c) return;
  float dt = Time::unscaledDeltaTime();
  EventSystem* es = EventSystem::current();
  GameObject* focus = es ? es->currentSelectedGameObject() : nullptr;
  // Acts only when the focus changes, so the user can scroll away from the focused element without
  // being pulled back.
  if (focus != _lastFocus.Get()) {
    _lastFocus = focus;
    bool inContent = false;
    for (Transform* t = focus ? focus->transform() : nullptr; t; t = t->parent())
      if (t == c) inContent = true;
    // The focus came from es, so es is not null here. Focus on the content object itself needs no
    // scrolling.
    if (inContent && es->navigationActive() && focus != c->gameObject())
      if (auto* r = RectTransform::Of(focus->transform())) Reveal(r);
  }
  if (_revealing && !_dragging) {
    Vector2 p = c->anchoredPosition();
    // The exponential makes the speed independent of the frame rate: at 60 frames a second each
    // frame covers about 23% of the remaining way.
    float k = dt > 0 ? 1.0f - std::exp(-dt * 16.0f) : 1.0f;
    p = Vector2::Lerp(p, _revealTarget, k);
    // The approach never quite arrives by itself, so the last half unit is skipped.
    if ((p - _revealTarget).Magnitude() < 0.5f) {
      p = _revealTarget;
      _revealing = false;
    }
    SetContentPosition(p);
  }
  // Measured after the reveal step, which may have moved the content.
  Vector2 offset = CalculateOffset({});
  if (!_dragging && dt > 0 &&
      (offset.x != 0 || offset.y != 0 || _velocity.x != 0 || _velocity.y != 0)) {
    Vector2 p = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      float& vel = Axis(_velocity, a);
      if (_movementType == MovementType::Elastic && Axis(offset, a) != 0) {
        // Past an end the spring takes over the current velocity, so a fling slows and returns
        // without a jump. _elasticity is its smoothing time.
        Axis(p, a) = SmoothDamp(Axis(p, a), Axis(p, a) + Axis(offset, a), vel, _elasticity, dt);
        if (std::fabs(vel) < 1.0f) vel = 0;
      } else if (_inertia) {
        // The rate is the share of speed left after one second: at 0.135, 1000 units per second
        // drop to 135, whatever the frame rate.
        vel *= std::pow(_decelerationRate, dt);
        // Without this cut-off the speed would only shrink towards 0 and the block would keep
        // running.
        if (std::fabs(vel) < 1.0f) vel = 0;
        Axis(p, a) += vel * dt;
      } else {
        vel = 0;
      }
    }
    if (_movementType == MovementType::Clamped) p += CalculateOffset(p - c->anchoredPosition());
    SetContentPosition(p);
  }
  Vector2 now = c->anchoredPosition();
  if (_dragging && _inertia && dt > 0 && _hasPrevious) {
    Vector2 v = (now - _previous) / dt;
    // Blends in a sixth of the newest speed per frame at 60 frames a second, so one uneven frame
    // before release does not decide the fling.
    _velocity = Vector2::Lerp(_velocity, v, dt * 10.0f);
  }
  // Comparing with the last frame catches moves from any source and reports them once. As now was
  // read before the call, a listener's own move counts as a change in the next frame.
  if (_hasPrevious && !(now == _previous)) onValueChanged.Invoke();
  _previous = now;
  _hasPrevious = true;
  UpdateScrollbars();
}

void ScrollRect::UpdateScrollbars() {
  Scrollbar* bars[2] = {_horizontalScrollbar.Get(), _verticalScrollbar.Get()};
  if (!bars[0] && !bars[1]) return;
  Box view = ViewBounds(), content = ContentBounds();
  Vector2 offset = CalculateOffset({});
  Vector2 pos = normalizedPosition();
  for (int a = 0; a < 2; ++a) {
    if (!bars[a]) continue;
    float contentSize = Axis(content.size(), a);
    // The visible share of the content: a view of 300 over 1200 gives 0.25, and pulled 60 past an
    // end it shrinks to 240 / 1200 = 0.2.
    float size =
        contentSize > 0
            ? Mathf::Clamp01((Axis(view.size(), a) - std::fabs(Axis(offset, a))) / contentSize)
            : 1.0f;
    bars[a]->SetSize(size);
    // A notification would come back through SetNormalized, which stops the motion and calls this
    // method again.
    bars[a]->SetValueWithoutNotify(Axis(pos, a));
  }
}

}  // namespace engine
