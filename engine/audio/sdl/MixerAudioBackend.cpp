#include "engine/audio/sdl/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

struct ChunkDeleter {
  void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

/// A resampled copy; the chunk points into `samples`, so it goes first.
struct Variant {
  std::vector<int16_t> samples;
  ChunkPtr chunk;
  ~Variant() { chunk.reset(); }
};

constexpr size_t MAX_VARIANTS = 48;

struct MixerClip : AudioClip::Native {
  ChunkPtr base;
  std::map<int, std::unique_ptr<Variant>> variants;  // by pitch x 100
  ~MixerClip() override {
    variants.clear();
    base.reset();
  }
};

}  // namespace

struct MixerAudioBackend::MusicStream {
  struct Deleter {
    void operator()(Mix_Music* m) const { Mix_FreeMusic(m); }
  };
  std::unique_ptr<Mix_Music, Deleter> music;
};

MixerAudioBackend::MixerAudioBackend() : _audio(SDL_INIT_AUDIO), _generation(CHANNELS, 0) {}

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
  std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
  if (!b->_audio.ok()) {
    error = b->_audio.error();
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, ChunkSamples(SDL_GetCurrentAudioDriver())) != 0) {
    error = Mix_GetError();
    Mix_Quit();
    return nullptr;
  }
  b->_open = true;
  int freq = 0, ch = 0;
  Uint16 fmt = 0;
  Mix_QuerySpec(&freq, &fmt, &ch);
  b->_frequency = freq;
  b->_channels = ch;
  b->_format = fmt;
  const char* driver = SDL_GetCurrentAudioDriver();
  b->_driver = driver ? driver : "";
  Mix_AllocateChannels(CHANNELS);
  return b;
}

bool MixerAudioBackend::SoundOutputPresent() {
#if defined(__linux__) && !defined(__ANDROID__)
  namespace fs = std::filesystem;
  std::error_code ec;
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
  for (const char* var : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
    const char* dir = std::getenv(var);
    if (!dir || !*dir) continue;
    if (fs::exists(fs::path(dir) / "pipewire-0", ec) ||
        fs::exists(fs::path(dir) / "pulse" / "native", ec))
      return true;
  }
  if (fs::exists("/run/pulse/native", ec)) return true;
  // ALSA's playback devices are /dev/snd/pcmC<card>D<device>p.
  for (fs::directory_iterator it("/dev/snd", ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.starts_with("pcmC") && name.back() == 'p') return true;
  }
  return false;
#else
  return true;
#endif
}

void MixerAudioBackend::ChooseDriver(bool headless) {
  if (const char* env = std::getenv("SDL_AUDIODRIVER"); env && *env) return;
  if (headless || !SoundOutputPresent()) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
}

int MixerAudioBackend::ChunkSamples(const char* driver) {
  return driver && std::strcmp(driver, "dummy") == 0 ? 128 : 1024;
}

MixerAudioBackend::~MixerAudioBackend() {
  if (!_open) return;
  Mix_HaltMusic();
  _music.reset();
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  Mix_Quit();
}

bool MixerAudioBackend::Prepare(const AudioClip& clip, std::string& error) {
  if (clip.nativeOwner() == this && clip.native()) return true;
  Mix_Chunk* c = Mix_LoadWAV(clip.path().c_str());
  if (!c) {
    error = std::string("cannot decode sound: ") + Mix_GetError();
    return false;
  }
  auto n = std::make_unique<MixerClip>();
  n->base.reset(c);
  if (_channels > 0 && _frequency > 0 && (_format == AUDIO_S16SYS))
    const_cast<AudioClip&>(clip).SetLength(static_cast<float>(c->alen) /
                                           (2.0f * _channels * _frequency));
  clip.SetNative(std::move(n), this);
  return true;
}

std::vector<int16_t> MixerAudioBackend::Resample(const int16_t* in, size_t frames, int channels,
                                                 float pitch) {
  std::vector<int16_t> out;
  if (frames == 0 || channels <= 0 || pitch <= 0) return out;
  size_t outFrames = std::max<size_t>(1, static_cast<size_t>(std::floor(frames / pitch)));
  out.resize(outFrames * static_cast<size_t>(channels));
  for (size_t i = 0; i < outFrames; ++i) {
    double src = static_cast<double>(i) * pitch;
    size_t i0 = std::min(static_cast<size_t>(src), frames - 1);
    size_t i1 = std::min(i0 + 1, frames - 1);
    float t = static_cast<float>(src - static_cast<double>(i0));
    for (int c = 0; c < channels; ++c) {
      float a = in[i0 * channels + c], b = in[i1 * channels + c];
      out[i * channels + c] = static_cast<int16_t>(std::lround(a + (b - a) * t));
    }
  }
  return out;
}

AudioBackend::Voice MixerAudioBackend::Play(const AudioClip& clip, float volume, float pitch,
                                            bool loop) {
  std::string error;
  if (!Prepare(clip, error)) return NO_VOICE;
  auto* n = static_cast<MixerClip*>(clip.native());
  Mix_Chunk* chunk = n->base.get();
  int key = static_cast<int>(std::lround(std::clamp(pitch, 0.1f, 4.0f) * 100.0f));
  if (key != 100 && _format == AUDIO_S16SYS) {
    auto it = n->variants.find(key);
    if (it == n->variants.end()) {
      if (n->variants.size() >= MAX_VARIANTS) n->variants.erase(n->variants.begin());
      auto v = std::make_unique<Variant>();
      size_t frames = chunk->alen / (2u * static_cast<unsigned>(_channels));
      v->samples =
          Resample(reinterpret_cast<const int16_t*>(chunk->abuf), frames, _channels, key / 100.0f);
      v->chunk.reset(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(v->samples.data()),
                                       static_cast<Uint32>(v->samples.size() * 2)));
      it = n->variants.emplace(key, std::move(v)).first;
    }
    if (it->second->chunk) chunk = it->second->chunk.get();
  }
  int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0 || ch >= CHANNELS) return NO_VOICE;
  Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  uint32_t gen = ++_generation[static_cast<size_t>(ch)];
  return (static_cast<Voice>(gen) << 8) | (ch + 1);
}

int MixerAudioBackend::Channel(Voice v) const {
  if (v == NO_VOICE) return -1;
  int ch = static_cast<int>(v & 0xff) - 1;
  uint32_t gen = static_cast<uint32_t>(v >> 8);
  if (ch < 0 || ch >= CHANNELS || _generation[static_cast<size_t>(ch)] != gen) return -1;
  return ch;
}

void MixerAudioBackend::Stop(Voice v) {
  int ch = Channel(v);
  if (ch >= 0) Mix_HaltChannel(ch);
}

bool MixerAudioBackend::IsPlaying(Voice v) const {
  int ch = Channel(v);
  return ch >= 0 && Mix_Playing(ch) != 0;
}

void MixerAudioBackend::SetVoiceVolume(Voice v, float volume) {
  int ch = Channel(v);
  if (ch >= 0)
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void MixerAudioBackend::SetMasterVolume(float volume) {
  Mix_MasterVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

bool MixerAudioBackend::PlayMusic(const std::string& fullPath, float fadeSec, std::string& error) {
  Mix_Music* m = Mix_LoadMUS(fullPath.c_str());
  if (!m) {
    error = std::string("cannot open music: ") + Mix_GetError();
    return false;
  }
  // The old stream must be halted before it is freed, or the mixer thread reads freed memory.
  Mix_HaltMusic();
  auto next = std::make_unique<MusicStream>();
  next->music.reset(m);
  _music = std::move(next);
  int ms = static_cast<int>(std::lround(std::max(0.0f, fadeSec) * 1000.0f));
  if ((ms > 0 ? Mix_FadeInMusic(m, -1, ms) : Mix_PlayMusic(m, -1)) != 0) {
    error = std::string("cannot play music: ") + Mix_GetError();
    _music.reset();
    return false;
  }
  return true;
}

void MixerAudioBackend::StopMusic(float fadeSec) {
  int ms = static_cast<int>(std::lround(std::max(0.0f, fadeSec) * 1000.0f));
  if (ms > 0 && Mix_PlayingMusic())
    Mix_FadeOutMusic(ms);
  else
    Mix_HaltMusic();
}

bool MixerAudioBackend::MusicPlaying() const {
  return Mix_PlayingMusic() != 0;
}

void MixerAudioBackend::SetMusicVolume(float volume) {
  Mix_VolumeMusic(static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

}  // namespace engine
