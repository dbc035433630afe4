#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IScrollHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIAction.h"

namespace engine {

class Scrollbar;

/// A scroll view: moves its `content` inside its `viewport` (its own rectangle when unset)
/// by dragging, the mouse wheel and its scroll bars; an element of the content that gets the
/// keyboard / gamepad focus is scrolled into view. The content must be a child of the
/// viewport; a RectMask2D on the viewport clips it. Movement and the spring back past the ends
/// run on unscaled time.
class ScrollRect : public Component, public IDragHandler, public IScrollHandler {
  QT_COMPONENT(ScrollRect, Component)

 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  RectTransform* content() const { return _content.Get(); }
  void SetContent(RectTransform* c) { _content = c; }
  RectTransform* viewport() const;
  void SetViewport(RectTransform* v) { _viewport = v; }
  Scrollbar* horizontalScrollbar() const;
  void SetHorizontalScrollbar(Scrollbar* bar);
  Scrollbar* verticalScrollbar() const;
  void SetVerticalScrollbar(Scrollbar* bar);
  bool horizontal() const { return _horizontal; }
  void SetHorizontal(bool on) { _horizontal = on; }
  bool vertical() const { return _vertical; }
  void SetVertical(bool on) { _vertical = on; }
  MovementType movementType() const { return _movementType; }
  void SetMovementType(MovementType m) { _movementType = m; }
  bool inertia() const { return _inertia; }
  void SetInertia(bool on) { _inertia = on; }
  /// Canvas units the content moves per wheel step.
  float scrollSensitivity() const { return _scrollSensitivity; }
  void SetScrollSensitivity(float units) { _scrollSensitivity = units; }

  /// 0 shows the content's start (left / bottom), 1 its end (right / top).
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v);
  /// Canvas units per second.
  Vector2 velocity() const { return _velocity; }
  void StopMovement() { _velocity = {}; }

  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void OnScroll(const PointerEventData& e) override;

  /// Authored listeners run when the content moved.
  UIAction onValueChanged;

 private:
  struct Box {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
  };
  Box ViewBounds() const;
  /// The content's extent in viewport space, widened to the view when smaller.
  Box ContentBounds() const;
  /// How far the content must move (after moving by `delta`) to stay inside the ends.
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetNormalized(int axis, float v);
  void SetContentPosition(Vector2 p);
  void UpdateScrollbars();
  bool PointerInViewport(Vector2 screen, Vector2& local) const;
  void OnHorizontalBar(float v) { SetNormalized(0, v); }
  void OnVerticalBar(float v) { SetNormalized(1, v); }

  Handle<RectTransform> _content;
  Handle<RectTransform> _viewport;
  bool _horizontal = false;
  bool _vertical = true;
  MovementType _movementType = MovementType::Elastic;
  float _elasticity = 0.1f;
  bool _inertia = true;
  float _decelerationRate = 0.135f;
  float _scrollSensitivity = 30.0f;
  Handle<Scrollbar> _horizontalScrollbar;
  Handle<Scrollbar> _verticalScrollbar;
  Connection _horizontalBarMoved;
  Connection _verticalBarMoved;

  /// Starts scrolling so that `item` (inside the content) is in view with a margin.
  void Reveal(RectTransform* item);

  bool _dragging = false;
  Handle<GameObject> _lastFocus;
  bool _revealing = false;
  Vector2 _revealTarget;
  Vector2 _pointerStart, _contentStart, _velocity, _previous;
  bool _hasPrevious = false;
};

}  // namespace engine

QT_ENUM_NAMES(engine::ScrollRect::MovementType, "Unrestricted", "Elastic", "Clamped")
