/*
 * Turns component calls into requests to the current audio backend. Play keeps the one voice id
 * that Stop, SetVolume and isPlaying act on, while PlayOneShot drops its id, so those calls cannot
 * reach its sounds. The backend is looked up anew at each call.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

namespace engine {

QT_DEFINE_COMPONENT(AudioSource)

AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      _clip(o._clip),
      _pitch(o._pitch),
      _volume(o._volume),
      _loop(o._loop),
      _playOnAwake(o._playOnAwake) {}

void AudioSource::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("clip", _clip);
  QT_FIELD_AS("pitch", _pitch);
  QT_FIELD_AS("volume", _volume);
  QT_FIELD_AS("loop", _loop);
  QT_FIELD_AS("playOnAwake", _playOnAwake);
}

void AudioSource::OnEnable() {
  if (_playOnAwake && !_awakePlayed && _clip) Play();
  // Set even when nothing played, so a clip assigned later or a second enable does not start by
  // itself.
  _awakePlayed = true;
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::SetVolume(float v) {
  _volume = std::clamp(v, 0.0f, 1.0f);
  AudioBackend::Current().SetVoiceVolume(_voice, _volume);
}

void AudioSource::Play() {
  AudioBackend& b = AudioBackend::Current();
  b.Stop(_voice);
  _voice = _clip ? b.Play(*_clip.get(), _volume, _pitch, _loop) : AudioBackend::NO_VOICE;
}

void AudioSource::Stop() {
  AudioBackend::Current().Stop(_voice);
  _voice = AudioBackend::NO_VOICE;
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!clip) return;
  // The product is clamped: volume 0.5 with scale 3 gives 1.5 and plays at 1.
  AudioBackend::Current().Play(*clip, std::clamp(_volume * volumeScale, 0.0f, 1.0f), _pitch, false);
}

bool AudioSource::isPlaying() const {
  return AudioBackend::Current().IsPlaying(_voice);
}

}  // namespace engine
