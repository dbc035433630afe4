#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

/// Sizes a menu's window for screens narrower than the layout's 1280 x 720: the canvas keeps
/// the whole reference in view, which on a tall phone leaves a window a third of the screen
/// wide with text too small to read. The element grows (uniformly, about its pivot) as far as
/// its `_content` still fits the canvas's width and height with `_margin` to spare, at most by
/// the square root of how much taller than the reference the canvas is, and never beyond
/// `_maxScale`; on screens of 16:9 and wider it keeps its authored size. A stretched element
/// (a screen's shade) is resized so that it still covers its parent exactly, so anchored
/// children keep their edges. `_scalePosition` moves an anchored element's offset with it
/// (a banner under a logo that grows).
class UIFitToScreen : public engine::Component {
  QT_COMPONENT(UIFitToScreen, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

  /// The scale for a box of `content` canvas units in a canvas of `canvas` units laid out for
  /// `reference`, keeping `margin` units free on each side; never above `maxScale` nor
  /// below 1.
  static float FitScale(engine::Vector2 content, engine::Vector2 canvas, engine::Vector2 reference,
                        float margin, float maxScale);
  /// The box that must still fit, in canvas units (a screen's window, not its shade).
  void SetContent(engine::Vector2 content) { _content = content; }
  /// The scale applied last (1 until the first frame).
  float scale() const { return _applied; }

 private:
  void Apply();

  engine::Vector2 _content{0, 0};  ///< canvas units; zero: the element's own authored size
  float _margin = 24.0f;           ///< canvas units on each side
  float _maxScale = 2.0f;
  bool _scalePosition = false;

  engine::Vector2 _authoredSize{0, 0};
  engine::Vector2 _authoredPosition{0, 0};
  float _applied = 1.0f;
  bool _captured = false;
};

}  // namespace game
