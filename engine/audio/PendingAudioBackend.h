#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

/// Stands for the sound device until it opens (the desktop opens it after the first frame is
/// shown, so the start waits neither for the mixer's libraries nor for the device) and stays
/// in front of it afterwards. Until then it keeps what was asked: the volumes, the music, the
/// clips prepared (checked with `check` as they load, so a broken file is still refused at
/// load) and the sounds started, which `HandOver` replays on the real backend; from then on
/// every request goes through to it. Voices started before the hand-over keep their ids.
class PendingAudioBackend : public AudioBackend {
 public:
  using ClipCheck = std::function<bool(const AudioClip&, std::string&)>;
  explicit PendingAudioBackend(ClipCheck check = nullptr);
  ~PendingAudioBackend() override;

  /// Replays what was asked on `real` (not owned; it must outlive this) and forwards to it.
  void HandOver(AudioBackend& real);
  bool handedOver() const { return _real != nullptr; }

  bool Prepare(const AudioClip& clip, std::string& error) override;
  Voice Play(const AudioClip& clip, float volume, float pitch, bool loop) override;
  void Stop(Voice v) override;
  bool IsPlaying(Voice v) const override;
  void SetVoiceVolume(Voice v, float volume) override;
  void SetMasterVolume(float volume) override;
  bool silent() const override { return _real && _real->silent(); }
  /// Before the hand-over only the file's presence is checked (as the silent backend does).
  bool PlayMusic(const std::string& fullPath, float fadeSec, std::string& error) override;
  void StopMusic(float fadeSec) override;
  bool MusicPlaying() const override;
  void SetMusicVolume(float volume) override;

 private:
  struct PendingClip;
  struct Started {
    const AudioClip* clip;
    float volume, pitch;
    bool loop;
  };
  /// A voice of this backend's own (negative ids, apart from any backend's): still waiting,
  /// or the real one it became.
  Voice Real(Voice v) const;
  void Forget(const AudioClip* clip);

  ClipCheck _check;
  AudioBackend* _real = nullptr;
  std::set<const AudioClip*> _clips;  // prepared while waiting
  std::map<Voice, Started> _waiting;  // started while waiting
  std::map<Voice, Voice> _became;     // what they are on the real backend
  Voice _nextVoice = -1;
  bool _hasMaster = false, _hasMusicVolume = false;
  float _master = 1.0f, _musicVolume = 1.0f;
  std::string _music;  // the piece asked for ("" when none or stopped)
  float _musicFade = 0;
};

}  // namespace engine
