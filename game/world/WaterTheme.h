#pragma once

#include "engine/core/Math.h"

namespace game {

/// The level theme's water colour, as the level catalogue computes it before the first chambers
/// are made. MyLevelManager implements it; declared here so the water needs nothing from the
/// generation folder above it.
class WaterTheme {
 public:
  virtual ~WaterTheme() = default;
  virtual engine::Color ThemeWaterColor() const = 0;
};

}  // namespace game
