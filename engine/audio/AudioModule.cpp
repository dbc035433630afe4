#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioSettings.h"
#include "engine/audio/Music.h"
#include "engine/audio/PendingAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/audio/sdl/MixerAudioBackend.h"
#include "engine/core/Log.h"

namespace engine {

AudioModule::AudioModule(bool tryDevice, bool headless) : _headless(headless) {
  if (tryDevice) {
#ifdef __EMSCRIPTEN__
    // The browser's mixer is linked in and its device opens at once.
    OpenDevice();
#else
    _pending = std::make_unique<PendingAudioBackend>(&MixerAudioBackend::CheckClip);
    AudioBackend::Install(_pending.get());
    return;
#endif
  }
  if (!_backend) _backend = std::make_unique<SilentAudioBackend>();
  AudioBackend::Install(_backend.get());
}

AudioModule::~AudioModule() {
  Shutdown();
}

void AudioModule::OpenDevice() {
  std::string error;
  // Must come before Open, because SDL reads the driver hint when its audio starts.
  MixerAudioBackend::ChooseDriver(_headless);
  std::unique_ptr<MixerAudioBackend> mixer = MixerAudioBackend::Open(error);
  if (!mixer)
    Log::Warning("audio", "no audio device, running silent");
  else if (mixer->driverName() == "dummy")
    Log::Info("audio", "no sound device in use: sounds play silently (dummy driver)");
  _backend = std::move(mixer);
  // A failed Open still leaves a backend here, so the `!_backend` tests in BeginFrame and OpenNow
  // let the device be tried only once.
  if (!_backend) _backend = std::make_unique<SilentAudioBackend>();
  if (_pending) _pending->HandOver(*_backend);
}

void AudioModule::BeginFrame(uint64_t frameIndex) {
  // The device opens once the first frame is on the screen.
  if (_pending && !_backend && frameIndex >= 1) OpenDevice();
  float v = AudioSettings::masterVolume() * AudioSettings::effectsVolume();
  // _appliedVolume starts at -1, outside 0..1, so the first frame sends its level even when that
  // is 0.
  if (v != _appliedVolume) {
    Front().SetMasterVolume(v);
    _appliedVolume = v;
  }
  Music::ApplyVolume();
}

AudioBackend& AudioModule::Front() {
  if (_pending) return *_pending;
  return *_backend;
}

AudioBackend& AudioModule::backend() {
  if (_backend) return *_backend;
  return *_pending;
}

void AudioModule::OpenNow() {
  if (_pending && !_backend) OpenDevice();
}

void AudioModule::Shutdown() {
  // Makes a second call harmless, such as the destructor's after an explicit Shutdown.
  if (!_backend && !_pending) return;
  Front().StopMusic(0);
  Music::Reset();
  AudioBackend* installed = &AudioBackend::Current();
  if (installed == _backend.get() || installed == _pending.get()) AudioBackend::Install(nullptr);
  // Voices and clips still pointing at the stand-in go before the device does.
  _pending.reset();
  _backend.reset();
}

}  // namespace engine
