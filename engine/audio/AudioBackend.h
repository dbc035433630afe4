#pragma once

#include <cstdint>
#include <string>

namespace engine {

class AudioClip;

/// Plays clips. Voices are ids that read as stopped once the sound ends or is cut off.
class AudioBackend {
 public:
  using Voice = int64_t;
  static constexpr Voice NO_VOICE = 0;

  virtual ~AudioBackend() = default;
  /// Decodes a clip ahead of play (at load); false with `error` when it cannot.
  virtual bool Prepare(const AudioClip& clip, std::string& error) = 0;
  /// Starts a clip; `pitch` scales speed and frequency (1 = as recorded). NO_VOICE when it
  /// cannot play (no free channel).
  virtual Voice Play(const AudioClip& clip, float volume, float pitch, bool loop) = 0;
  virtual void Stop(Voice v) = 0;
  virtual bool IsPlaying(Voice v) const = 0;
  virtual void SetVoiceVolume(Voice v, float volume) = 0;
  /// 0..1 over every sound.
  virtual void SetMasterVolume(float volume) = 0;
  virtual bool silent() const { return false; }

  /// Streams one music file on its own channel (not one of the effect voices), looping, in
  /// place of any music playing; fades in over `fadeSec`. False with `error` when the file
  /// cannot be opened.
  virtual bool PlayMusic(const std::string& fullPath, float fadeSec, std::string& error) = 0;
  /// Fades the music out over `fadeSec` (0 stops at once).
  virtual void StopMusic(float fadeSec) = 0;
  /// The stream is playing (also while it fades in or out).
  virtual bool MusicPlaying() const = 0;
  /// 0..1, the stream's own level: the master volume of the effects does not reach it.
  virtual void SetMusicVolume(float volume) = 0;

  /// The backend sounds go to: the installed one, else a silent one (tests, --no-render).
  static AudioBackend& Current();
  /// Installs `b` (not owned; null goes back to silent).
  static void Install(AudioBackend* b);
};

}  // namespace engine
