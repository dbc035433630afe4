/*
 * Registers the FrameHook component that the input tests add to objects.
 */
#include "InputTestSupport.h"
#include "engine/runtime/Registry.h"

namespace inputtest {
QT_TEST_COMPONENT(FrameHook)
}
