#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/runtime/Engine.h"

namespace engine {

/// Owns the audio backend for the run (SDL_mixer, or silent when there is no device) and
/// follows the volume settings: master times effects for the sound effects, and the music's
/// own level (see Music).
class AudioModule : public EngineModule {
 public:
  /// `tryDevice` false goes silent at once (--no-render runs); `headless` plays into SDL's
  /// dummy driver, never a sound card.
  explicit AudioModule(bool tryDevice, bool headless = false);
  ~AudioModule() override;
  void BeginFrame(uint64_t frameIndex) override;
  void Shutdown() override;
  AudioBackend& backend() { return *_backend; }

 private:
  std::unique_ptr<AudioBackend> _backend;
  float _appliedVolume = -1;
};

}  // namespace engine
