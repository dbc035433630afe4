#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class MyLevelManager;

/// Puts an effect in the level's palette: at creation it pulls the start colours of every
/// particle system on its object and below toward one colour of the theme, by `_amount`
/// (0 keeps the authored colours, 1 replaces them; opacity stays as authored). Sources:
/// "light" (the background lightened, the theme's highlight), "camera", "skyFront",
/// "skyBack", "splash", "bubbles" and "water". Without a level manager nothing changes.
class ThemeTint : public engine::Component {
  QT_COMPONENT(ThemeTint, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;

  /// The theme colour a source names; false for an unknown source.
  static bool SourceColor(const MyLevelManager& levels, const std::string& source,
                          engine::Color& out);
  /// `authored` pulled toward `theme` by `amount`, keeping the authored opacity.
  static engine::Color Tint(engine::Color authored, engine::Color theme, float amount);

  std::string _source = "light";
  float _amount = 0.5f;
};

}  // namespace game
