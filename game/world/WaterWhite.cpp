#include "game/world/WaterWhite.h"

namespace game {

QT_DEFINE_COMPONENT(WaterWhite)

}  // namespace game
