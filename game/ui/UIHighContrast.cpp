/*
 * Polls the high-contrast setting every frame and recolours the graphic only when the setting
 * differs from the one applied last.
 */
#include "game/ui/UIHighContrast.h"

#include "engine/ui/Graphic.h"
#include "game/sandbox/GameSettings.h"

namespace game {

QT_DEFINE_COMPONENT(UIHighContrast)

void UIHighContrast::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_highContrastColor);
}

void UIHighContrast::Awake() {
  _graphic = GetComponent<engine::Graphic>();
  if (engine::Graphic* g = _graphic.Get()) _authored = g->color();
}

void UIHighContrast::Update() {
  // _applied starts at -1, which matches neither 0 nor 1, so the first Update sets a colour
  // whichever way the setting stands.
  int on = GameSettings::HighContrast() ? 1 : 0;
  if (on == _applied) return;
  _applied = on;
  if (engine::Graphic* g = _graphic.Get()) g->SetColor(on ? _highContrastColor : _authored);
}

}  // namespace game
