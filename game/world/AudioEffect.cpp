#include "game/world/AudioEffect.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/ui/MethodRegistry.h"

namespace game {

QT_REGISTER_COMPONENT(AudioEffect)

// Lets authored UI actions (signal bindings, buttons) play a scene's sounds.
[[maybe_unused]] static const bool qt_method_AudioSource_Play = engine::MethodRegistry::Register(
    "AudioSource", "Play", engine::UIArgType::None, [](engine::Object* o, const engine::UIArg&) {
      static_cast<engine::AudioSource*>(static_cast<engine::Component*>(o))->Play();
    });

void AudioEffect::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_audioPitchRange);
}

void AudioEffect::Awake() {
  _audioSource = GetComponent<engine::AudioSource>();
  engine::AudioSource* source = _audioSource.Get();
  if (!source) return;
  _lastPitch = engine::Random::Range(_audioPitchRange.x, _audioPitchRange.y);
  source->SetPitch(_lastPitch);
  source->Play();
}

}  // namespace game
