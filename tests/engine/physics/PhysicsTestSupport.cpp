#include "PhysicsTestSupport.h"

namespace phystest {
QT_REGISTER_COMPONENT(ReportLog)
}  // namespace phystest
