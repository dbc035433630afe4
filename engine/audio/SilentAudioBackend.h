#pragma once

#include <functional>
#include <map>

#include "engine/audio/AudioBackend.h"

namespace engine {

/// Plays nothing but keeps time, so a sound "plays" for its length divided by its pitch.
class SilentAudioBackend : public AudioBackend {
 public:
  /// The time in seconds, on a clock that never goes back.
  using Clock = std::function<double()>;
  /// Keeps time on `clock` (a steady clock when none is given; tests pass one they move).
  explicit SilentAudioBackend(Clock clock = nullptr);

  bool Prepare(const AudioClip& clip, std::string& error) override { return true; }
  Voice Play(const AudioClip& clip, float volume, float pitch, bool loop) override;
  void Stop(Voice v) override { _voices.erase(v); }
  bool IsPlaying(Voice v) const override;
  void SetVoiceVolume(Voice, float) override {}
  void SetMasterVolume(float) override {}
  bool silent() const override { return true; }
  /// Checks that the file exists, so a missing piece is reported the same way with or
  /// without a sound device, then "plays" it until stopped.
  bool PlayMusic(const std::string& fullPath, float fadeSec, std::string& error) override;
  void StopMusic(float) override { _musicPlaying = false; }
  bool MusicPlaying() const override { return _musicPlaying; }
  void SetMusicVolume(float volume) override { _musicVolume = volume; }
  float musicVolume() const { return _musicVolume; }

 private:
  struct Entry {
    double endSec = 0;
    bool loop = false;
  };
  Clock _clock;
  std::map<Voice, Entry> _voices;
  Voice _next = 1;
  bool _musicPlaying = false;
  float _musicVolume = 1.0f;
};

}  // namespace engine
