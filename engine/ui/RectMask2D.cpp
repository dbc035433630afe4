#include "engine/ui/RectMask2D.h"

namespace engine {

QT_DEFINE_COMPONENT(RectMask2D)

}  // namespace engine
