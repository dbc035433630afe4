/*
 * Looks up the level's theme object and takes its water colour as the fill; without one it gives
 * no colour.
 */
#include "game/world/Water.h"

#include "engine/core/Lifecycle.h"
#include "game/world/WaterTheme.h"

namespace game {

QT_DEFINE_COMPONENT(Water)

std::optional<engine::Color> Water::FillColor() const {
  if (const WaterTheme* theme = engine::Lifecycle::FindObjectOfType<WaterTheme>(true))
    return theme->ThemeWaterColor();
  return std::nullopt;
}

}  // namespace game
