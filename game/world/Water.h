#pragma once

#include "game/world/WaterBody.h"

namespace game {

/// A body of water coloured by the level theme's water colour. A chamber that holds one counts
/// as holding water.
class Water : public WaterBody {
  QT_COMPONENT(Water, WaterBody)

 public:
  using WaveNode = WaterBody::WaveNode;

  Water() = default;
  Water(const Water& o) : WaterBody(o) {}

 protected:
  std::optional<engine::Color> FillColor() const override;
};

}  // namespace game
