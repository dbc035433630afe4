#include "UiTestSupport.h"
#include "engine/ui/MethodRegistry.h"

namespace uitest {
QT_REGISTER_COMPONENT(PointerLog)
QT_REGISTER_COMPONENT(Counter)
QT_METHOD_INT(Counter, Add)
QT_METHOD(Counter, Ping)
QT_METHOD_FLOAT(Counter, Scale)
QT_METHOD_BOOL(Counter, SetFlag)
QT_METHOD_STRING(Counter, SetLabel)
}  // namespace uitest
