#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/platform/sdl/SdlSubsystem.h"

namespace engine {

/// SDL_mixer: 32 channels of mixed sound effects. Pitch resamples the clip (one cached copy per
/// 1/100 of pitch), so a higher pitch is both higher and shorter, as on a tape.
class MixerAudioBackend : public AudioBackend {
 public:
  /// Null with `error` when there is no audio device.
  static std::unique_ptr<MixerAudioBackend> Open(std::string& error);
  /// Asks SDL for its dummy driver, which plays into nothing, when `headless` or when the
  /// machine shows no sound output (no sound server, no ALSA playback device): otherwise SDL
  /// tries ALSA, which prints its errors on the terminal and leaves a device-watching thread
  /// that holds up the exit. SDL_AUDIODRIVER, when set, still decides. Call before Open.
  static void ChooseDriver(bool headless);
  /// Whether a sound server or a playback device is there to play into (true where the
  /// platform cannot tell).
  static bool SoundOutputPresent();
  /// Samples per mixing pass: the dummy driver plays nothing, so it mixes in short passes,
  /// and closing it (which waits two passes) takes no noticeable time.
  static int ChunkSamples(const char* driver);
  /// What preparing a clip would refuse, found without the mixer (which reads WAV files with
  /// SDL's own reader): false with the same message. OGG clips are left to the mixer.
  static bool CheckClip(const AudioClip& clip, std::string& error);
  ~MixerAudioBackend() override;

  bool Prepare(const AudioClip& clip, std::string& error) override;
  Voice Play(const AudioClip& clip, float volume, float pitch, bool loop) override;
  void Stop(Voice v) override;
  bool IsPlaying(Voice v) const override;
  void SetVoiceVolume(Voice v, float volume) override;
  void SetMasterVolume(float volume) override;
  bool PlayMusic(const std::string& fullPath, float fadeSec, std::string& error) override;
  void StopMusic(float fadeSec) override;
  bool MusicPlaying() const override;
  void SetMusicVolume(float volume) override;

  static constexpr int CHANNELS = 32;
  /// Output format as opened (frequency in Hz, channels); resampling needs 16-bit samples.
  int frequency() const { return _frequency; }
  int channels() const { return _channels; }
  /// SDL's audio driver in use ("pulseaudio", "alsa", "dummy", ...).
  const std::string& driverName() const { return _driver; }

  /// Linear resampling of interleaved 16-bit frames; `pitch` > 1 makes it shorter.
  static std::vector<int16_t> Resample(const int16_t* samples, size_t frames, int channels,
                                       float pitch);

 private:
  MixerAudioBackend();
  int Channel(Voice v) const;
  SdlSubsystem _audio;
  bool _open = false;
  int _frequency = 0, _channels = 0;
  uint16_t _format = 0;
  std::string _driver;
  std::vector<uint32_t> _generation;
  struct MusicStream;
  std::unique_ptr<MusicStream> _music;
};

}  // namespace engine
