#include "TestComponents.h"

namespace coretest {
QT_REGISTER_COMPONENT(Recorder)
QT_REGISTER_COMPONENT(Linker)
}  // namespace coretest
