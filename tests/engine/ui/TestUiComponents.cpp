/*
 * Registers two test components with the engine, binding five of Counter's methods to string
 * names, while PointerLog is registered without methods.
 */
#include "UiTestSupport.h"
#include "engine/runtime/Registry.h"

namespace uitest {

QT_DEFINE_COMPONENT(PointerLog)
QT_DEFINE_COMPONENT(Counter)

void RegisterUiTestComponents(engine::Registry& r) {
  r.Component<PointerLog>();
  r.Component<Counter>()
      .Method("Add", &Counter::Add)
      .Method("Ping", &Counter::Ping)
      .Method("Scale", &Counter::Scale)
      .Method("SetFlag", &Counter::SetFlag)
      .Method("SetLabel", &Counter::SetLabel);
}
QT_TEST_REGISTRATION(RegisterUiTestComponents)

}  // namespace uitest
