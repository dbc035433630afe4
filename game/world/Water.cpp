#include "game/world/Water.h"

#include "engine/core/Lifecycle.h"
#include "game/generation/MyLevelManager.h"

namespace game {

QT_DEFINE_COMPONENT(Water)

std::optional<engine::Color> Water::FillColor() const {
  if (const MyLevelManager* levels = engine::Lifecycle::FindObjectOfType<MyLevelManager>(true))
    return levels->color_water_color;
  return std::nullopt;
}

}  // namespace game
