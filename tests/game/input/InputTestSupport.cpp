#include "InputTestSupport.h"

namespace inputtest {
QT_REGISTER_COMPONENT(FrameHook)
}
