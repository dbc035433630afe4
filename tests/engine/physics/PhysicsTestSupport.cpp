/*
 * Registers ReportLog in one source file for the tests sharing it.
 */
#include "PhysicsTestSupport.h"
#include "engine/runtime/Registry.h"

namespace phystest {
QT_TEST_COMPONENT(ReportLog)
}  // namespace phystest
