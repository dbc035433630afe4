#pragma once

#include "engine/core/Component.h"

namespace game {

/// The exit confirmation's answers, on the panel itself.
class Exit : public engine::Component {
  QT_COMPONENT(Exit, engine::Component)

 public:
  /// Saves the profile, then quits the application.
  void clickYes();
  /// Closes the panel.
  void clickNo();
};

}  // namespace game
