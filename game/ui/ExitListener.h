#pragma once

#include "engine/core/Component.h"

namespace game {

/// Opens the exit confirmation when the back key goes down (Escape, or a gamepad's Back or B)
/// and no screen of the menu used that press to close itself. Place it after the event system.
class ExitListener : public engine::Component {
  QT_COMPONENT(ExitListener, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  /// After the frame steps, so the screens' own back actions have run.
  void LateUpdate() override;

  engine::Handle<engine::GameObject> ExitPanel;
};

}  // namespace game
