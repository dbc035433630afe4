#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/runtime/Engine.h"

namespace engine {

class PendingAudioBackend;

/// Owns the audio backend for the run (SDL_mixer, or silent when there is no device) and
/// follows the volume settings: master times effects for the sound effects, and the music's
/// own level (see Music). On the desktop the device opens at the start of the second frame,
/// once the first is shown; until then a PendingAudioBackend takes every request and hands it
/// over (the browser opens it at once).
class AudioModule : public EngineModule {
 public:
  /// `tryDevice` false goes silent at once (--no-render runs); `headless` plays into SDL's
  /// dummy driver, never a sound card.
  explicit AudioModule(bool tryDevice, bool headless = false);
  ~AudioModule() override;
  void BeginFrame(uint64_t frameIndex) override;
  void Shutdown() override;
  /// The device's backend once open (silent without a device), else the stand-in.
  AudioBackend& backend();
  /// Opens the device now if it waits for the second frame (tests).
  void OpenNow();

 private:
  void OpenDevice();
  /// What the game's requests go to: the stand-in while there is one.
  AudioBackend& Front();

  bool _headless = false;
  std::unique_ptr<PendingAudioBackend> _pending;
  std::unique_ptr<AudioBackend> _backend;
  float _appliedVolume = -1;
};

}  // namespace engine
