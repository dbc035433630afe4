#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class AudioSource;
}

namespace game {

/// Plays its object's sound once at creation with a pitch drawn from a range, so repeated
/// effects do not sound identical.
class AudioEffect : public engine::Component {
  QT_COMPONENT(AudioEffect, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;

  /// The pitch used by the last play (1 before any).
  float LastPitch() const { return _lastPitch; }

 private:
  engine::Vector2 _audioPitchRange{1.0f, 1.0f};
  engine::Handle<engine::AudioSource> _audioSource;
  float _lastPitch = 1.0f;
};

}  // namespace game
