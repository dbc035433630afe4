#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioSettings.h"
#include "engine/audio/Music.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/audio/sdl/MixerAudioBackend.h"
#include "engine/core/Log.h"

namespace engine {

AudioModule::AudioModule(bool tryDevice, bool headless) {
  if (tryDevice) {
    std::string error;
    MixerAudioBackend::ChooseDriver(headless);
    std::unique_ptr<MixerAudioBackend> mixer = MixerAudioBackend::Open(error);
    if (!mixer)
      Log::Warning("audio", "no audio device, running silent");
    else if (mixer->driverName() == "dummy")
      Log::Info("audio", "no sound device in use: sounds play silently (dummy driver)");
    _backend = std::move(mixer);
  }
  if (!_backend) _backend = std::make_unique<SilentAudioBackend>();
  AudioBackend::Install(_backend.get());
}

AudioModule::~AudioModule() {
  Shutdown();
}

void AudioModule::BeginFrame(uint64_t frameIndex) {
  float v = AudioSettings::masterVolume() * AudioSettings::effectsVolume();
  if (v != _appliedVolume) {
    _backend->SetMasterVolume(v);
    _appliedVolume = v;
  }
  Music::ApplyVolume();
}

void AudioModule::Shutdown() {
  if (!_backend) return;
  _backend->StopMusic(0);
  Music::Reset();
  if (&AudioBackend::Current() == _backend.get()) AudioBackend::Install(nullptr);
  _backend.reset();
}

}  // namespace engine
