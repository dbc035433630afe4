/*
 * Registers both test components so that scene files can name them.
 */
#include "TestComponents.h"
#include "engine/runtime/Registry.h"

namespace coretest {
QT_TEST_COMPONENT(Recorder)
QT_TEST_COMPONENT(Linker)
}  // namespace coretest
