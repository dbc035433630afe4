#pragma once

namespace game {

/// The menu's sound object as the services use it: a claimed daily reward plays its splash.
/// MySoundUi implements it; declared here so the services need nothing from the ui folder
/// above them.
class SplashSound {
 public:
  virtual ~SplashSound() = default;
  virtual void playSplash() = 0;
};

}  // namespace game
