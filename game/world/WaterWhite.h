#pragma once

#include "game/world/WaterBody.h"

namespace game {

/// A water body in its own colour whatever the level theme (foam, a light rim).
class WaterWhite : public WaterBody {
  QT_COMPONENT(WaterWhite, WaterBody)

 public:
  using WaveNode = WaterBody::WaveNode;

  WaterWhite() = default;
  WaterWhite(const WaterWhite& o) : WaterBody(o) {}

 protected:
  std::optional<engine::Color> FillColor() const override { return GetColor(); }
};

}  // namespace game
