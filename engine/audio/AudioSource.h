#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

/// Plays a clip: Play restarts it from the beginning (one voice per source), PlayOneShot
/// layers extra copies that play out on their own. Pitch 2 plays an octave higher and twice
/// as fast.
class AudioSource : public Component {
  QT_COMPONENT(AudioSource, Component)

 public:
  AudioSource() = default;
  AudioSource(const AudioSource& o);
  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  AudioClip* clip() const { return _clip.get(); }
  void SetClip(std::shared_ptr<AudioClip> c) { _clip = AssetRef<AudioClip>(std::move(c)); }
  float pitch() const { return _pitch; }
  void SetPitch(float p) { _pitch = p; }
  /// 0..1
  float volume() const { return _volume; }
  void SetVolume(float v);
  bool loop() const { return _loop; }
  void SetLoop(bool l) { _loop = l; }
  bool playOnAwake() const { return _playOnAwake; }

  void Play();
  void Stop();
  /// Plays `clip` once over whatever this source plays, at volume x `volumeScale`.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f) {
    PlayOneShot(clip.get(), volumeScale);
  }
  /// The clip started by Play is still sounding.
  bool isPlaying() const;

 private:
  AssetRef<AudioClip> _clip;
  float _pitch = 1.0f, _volume = 1.0f;
  bool _loop = false, _playOnAwake = true;
  bool _awakePlayed = false;
  AudioBackend::Voice _voice = AudioBackend::NO_VOICE;
};

}  // namespace engine
