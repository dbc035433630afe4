/*
 * Draws one random pitch in Awake, sets it on the object's audio source and starts the sound;
 * without a source it does nothing and the pitch stays unchanged.
 */
#include "game/world/AudioEffect.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"

namespace game {

QT_DEFINE_COMPONENT(AudioEffect)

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
