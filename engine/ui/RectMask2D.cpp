#include "engine/ui/RectMask2D.h"

namespace engine {

QT_REGISTER_COMPONENT(RectMask2D)

}  // namespace engine
