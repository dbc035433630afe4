#include "game/ui/UIFitToScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace game {

QT_DEFINE_COMPONENT(UIFitToScreen)

void UIFitToScreen::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_content);
  QT_FIELD(_margin);
  QT_FIELD(_maxScale);
  QT_FIELD(_scalePosition);
}

float UIFitToScreen::FitScale(engine::Vector2 content, engine::Vector2 canvas,
                              engine::Vector2 reference, float margin, float maxScale) {
  if (content.x <= 0 || content.y <= 0 || canvas.x <= 0 || canvas.y <= 0 || reference.y <= 0)
    return 1.0f;
  // Halfway (in log space) between keeping the reference's height and keeping its width: the
  // window grows on a tall screen, but the wide layout around it does not suddenly reflow.
  float grow = std::sqrt(std::max(1.0f, canvas.y / reference.y));
  float fit = std::min((canvas.x - 2 * margin) / content.x, (canvas.y - 2 * margin) / content.y);
  // It only ever grows: the canvas already keeps the whole reference layout in view, so a
  // window that does not fit with the margins (or a stretched one, the canvas itself) stays
  // as authored.
  return std::max(1.0f, std::min({grow, maxScale, fit}));
}

void UIFitToScreen::Awake() {
  auto* rt = engine::RectTransform::Of(transform());
  if (!rt) return;
  _authoredSize = rt->sizeDelta();
  _authoredPosition = rt->anchoredPosition();
  _captured = true;
}

void UIFitToScreen::OnEnable() {
  // At once, so a screen that opens this frame is laid out at its size from its first picture.
  Apply();
}

void UIFitToScreen::LateUpdate() {
  Apply();
}

void UIFitToScreen::Apply() {
  auto* rt = engine::RectTransform::Of(transform());
  auto* parent = rt ? rt->parentRectTransform() : nullptr;
  engine::Canvas* canvas = gameObject()->GetComponentInParent<engine::Canvas>();
  if (!_captured || !parent || !canvas) return;
  canvas = canvas->rootCanvas();
  float pixels = canvas->CurrentScaleFactor();
  engine::Vector2 screen{static_cast<float>(engine::Screen::width()),
                         static_cast<float>(engine::Screen::height())};
  if (pixels <= 0 || screen.x <= 0 || screen.y <= 0) return;
  engine::Vector2 units = screen / pixels;
  engine::Vector2 span = rt->anchorMax() - rt->anchorMin();
  // The root canvas takes the screen's size at its next layout; until then its rectangle
  // may still be the authored one.
  engine::Rect p =
      parent == canvas->rectTransform() ? engine::Rect(0, 0, units.x, units.y) : parent->rect();
  // The size the element has as authored, along each axis.
  engine::Vector2 size{span.x * p.width + _authoredSize.x, span.y * p.height + _authoredSize.y};
  engine::Vector2 content = _content.x > 0 && _content.y > 0 ? _content : size;
  float s = FitScale(content, units, canvas->referenceResolution(), _margin, _maxScale);
  // A stretched axis shrinks its rectangle by the scale, so that scaled it spans what it did.
  engine::Vector2 delta = _authoredSize;
  if (span.x != 0) delta.x = size.x / s - span.x * p.width;
  if (span.y != 0) delta.y = size.y / s - span.y * p.height;
  if (!(rt->sizeDelta() == delta)) rt->SetSizeDelta(delta);
  if (_scalePosition) {
    engine::Vector2 at = _authoredPosition * s;
    if (!(rt->anchoredPosition() == at)) rt->SetAnchoredPosition(at);
  }
  engine::Vector3 scale{s, s, 1};
  if (!(rt->localScale() == scale)) rt->SetLocalScale(scale);
  _applied = s;
}

}  // namespace game
