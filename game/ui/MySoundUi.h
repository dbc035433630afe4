#pragma once

#include "engine/core/Component.h"
#include "game/services/SplashSound.h"

namespace engine {
class AudioSource;
}

namespace game {

/// The menu's sound object: plays the splash on request (a claimed daily reward, a purchase).
class MySoundUi : public engine::Component, public SplashSound {
  QT_COMPONENT(MySoundUi, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;

  /// Plays the splash clip once, over whatever the source already plays.
  void playSplash() override;

  engine::Handle<engine::AudioSource> splashSound;
};

}  // namespace game
