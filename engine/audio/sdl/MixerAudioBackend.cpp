/*
 * Plays clips and music through SDL_mixer, reached through a table of function pointers that
 * LoadMixer fills. Open loads the library, starts SDL's audio and opens the device, which the
 * playing methods rely on. Prepare decodes a clip once and hangs the result on it as native data;
 * Play starts it on a free channel, with a resampled copy when the pitch is not 1. A voice id
 * holds the channel and a per-channel count, so an id from an earlier sound there no longer
 * matches.
 */
#include "engine/audio/sdl/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

/// The mixer's functions the backend calls. On the desktop SDL_mixer is opened only when the
/// audio device is (after the first frame is shown): linking it at start loaded it and a dozen
/// libraries of its own (FluidSynth, GLib's object system, JACK, ...) before anything was drawn.
/// The browser's mixer is linked in.
struct MixerApi {
  // decltype takes only the type from the SDL_mixer header, so these fields need no symbol at link
  // time.
  decltype(&::Mix_Init) Init = nullptr;
  decltype(&::Mix_Quit) Quit = nullptr;
  decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_Playing) Playing = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
  decltype(&::Mix_MasterVolume) MasterVolume = nullptr;
  decltype(&::Mix_LoadMUS) LoadMUS = nullptr;
  decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
  decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
  decltype(&::Mix_FadeInMusic) FadeInMusic = nullptr;
  decltype(&::Mix_FadeOutMusic) FadeOutMusic = nullptr;
  decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
  decltype(&::Mix_PlayingMusic) PlayingMusic = nullptr;
  decltype(&::Mix_VolumeMusic) VolumeMusic = nullptr;
  bool loaded = false;
  std::string error;  // why it could not be loaded
};

MixerApi& Mix() {
  static MixerApi api;
  return api;
}

#ifndef __EMSCRIPTEN__
constexpr const char* MIXER_LIBRARY = "libSDL2_mixer-2.0.so.0";
#endif

/// Fills Mix() once; false (with Mix().error) when the library or one of its functions is
/// missing.
bool LoadMixer() {
  MixerApi& m = Mix();
  if (m.loaded) return true;
  // A failure is remembered: later calls return the first error without trying the library again.
  if (!m.error.empty()) return false;
#ifdef __EMSCRIPTEN__
#define QT_MIXER_FUNCTION(field, name) m.field = &::name;
#else
  // Kept open to the end: the mixer's own threads and decoders live in it.
  void* lib = dlopen(MIXER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    m.error = std::string("cannot load SDL_mixer: ") + (why ? why : MIXER_LIBRARY);
    return false;
  }
  bool found = true;
// Looks up each function by its stringized name. Only the first missing one is named in the error,
// since `found` is false for those after it.
#define QT_MIXER_FUNCTION(field, name)                                \
  m.field = reinterpret_cast<decltype(m.field)>(dlsym(lib, #name));   \
  if (!m.field && found) {                                            \
    found = false;                                                    \
    m.error = std::string(MIXER_LIBRARY) + " has no function " #name; \
  }
#endif
  // A new MixerApi field needs its line here too; without it the pointer stays null although
  // `loaded` becomes true.
  QT_MIXER_FUNCTION(Init, Mix_Init)
  QT_MIXER_FUNCTION(Quit, Mix_Quit)
  QT_MIXER_FUNCTION(OpenAudio, Mix_OpenAudio)
  QT_MIXER_FUNCTION(CloseAudio, Mix_CloseAudio)
  QT_MIXER_FUNCTION(QuerySpec, Mix_QuerySpec)
  QT_MIXER_FUNCTION(AllocateChannels, Mix_AllocateChannels)
  QT_MIXER_FUNCTION(LoadWAV_RW, Mix_LoadWAV_RW)
  QT_MIXER_FUNCTION(QuickLoad_RAW, Mix_QuickLoad_RAW)
  QT_MIXER_FUNCTION(FreeChunk, Mix_FreeChunk)
  QT_MIXER_FUNCTION(PlayChannelTimed, Mix_PlayChannelTimed)
  QT_MIXER_FUNCTION(HaltChannel, Mix_HaltChannel)
  QT_MIXER_FUNCTION(Playing, Mix_Playing)
  QT_MIXER_FUNCTION(Volume, Mix_Volume)
  QT_MIXER_FUNCTION(MasterVolume, Mix_MasterVolume)
  QT_MIXER_FUNCTION(LoadMUS, Mix_LoadMUS)
  QT_MIXER_FUNCTION(FreeMusic, Mix_FreeMusic)
  QT_MIXER_FUNCTION(PlayMusic, Mix_PlayMusic)
  QT_MIXER_FUNCTION(FadeInMusic, Mix_FadeInMusic)
  QT_MIXER_FUNCTION(FadeOutMusic, Mix_FadeOutMusic)
  QT_MIXER_FUNCTION(HaltMusic, Mix_HaltMusic)
  QT_MIXER_FUNCTION(PlayingMusic, Mix_PlayingMusic)
  QT_MIXER_FUNCTION(VolumeMusic, Mix_VolumeMusic)
#undef QT_MIXER_FUNCTION
#ifndef __EMSCRIPTEN__
  if (!found) return false;
#endif
  m.loaded = true;
  return true;
}

struct ChunkDeleter {
  void operator()(Mix_Chunk* c) const { Mix().FreeChunk(c); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

/// A resampled copy; the chunk points into `samples`, so it goes first.
struct Variant {
  std::vector<int16_t> samples;
  ChunkPtr chunk;
  // Mix_FreeChunk halts a channel still playing the chunk, so nothing reads the samples when the
  // vector goes.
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
    void operator()(Mix_Music* m) const { Mix().FreeMusic(m); }
  };
  std::unique_ptr<Mix_Music, Deleter> music;
};

MixerAudioBackend::MixerAudioBackend() : _audio(SDL_INIT_AUDIO), _generation(CHANNELS, 0) {}

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
  if (!LoadMixer()) {
    error = Mix().error;
    return nullptr;
  }
  std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
  if (!b->_audio.ok()) {
    error = b->_audio.error();
    return nullptr;
  }
  Mix().Init(MIX_INIT_OGG);
  if (Mix().OpenAudio(44100, AUDIO_S16SYS, 2, ChunkSamples(SDL_GetCurrentAudioDriver())) != 0) {
    error = Mix_GetError();
    // _open is still false, so the destructor will not undo Mix_Init; it is done here.
    Mix().Quit();
    return nullptr;
  }
  b->_open = true;
  int freq = 0, ch = 0;
  Uint16 fmt = 0;
  // The device may not have the format asked for, and the length and resampling sums need the real
  // one.
  Mix().QuerySpec(&freq, &fmt, &ch);
  b->_frequency = freq;
  b->_channels = ch;
  b->_format = fmt;
  const char* driver = SDL_GetCurrentAudioDriver();
  b->_driver = driver ? driver : "";
  Mix().AllocateChannels(CHANNELS);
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
    // pcmC0D0p is a playback device, pcmC0D0c a capture one. starts_with is tested first, so
    // back() sees a non-empty name.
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
  // At 44100 Hz, 128 frames last about 3 ms and 1024 about 23 ms, so the dummy driver advances in
  // finer steps.
  return driver && std::strcmp(driver, "dummy") == 0 ? 128 : 1024;
}

// Uses SDL alone and not the Mix() table, so it works before the mixer library is loaded. An Ogg
// file is judged by its first four bytes, a WAV by loading it whole.
bool MixerAudioBackend::CheckClip(const AudioClip& clip, std::string& error) {
  SDL_RWops* rw = SDL_RWFromFile(clip.path().c_str(), "rb");
  if (!rw) {
    error = std::string("cannot decode sound: ") + SDL_GetError();
    return false;
  }
  char magic[4] = {};
  bool ogg = SDL_RWread(rw, magic, 1, 4) == 4 && std::memcmp(magic, "OggS", 4) == 0;
  if (ogg) {
    SDL_RWclose(rw);
    return true;
  }
  SDL_RWseek(rw, 0, RW_SEEK_SET);
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close `rw`, on failure too, so it must not be closed again.
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
    error = std::string("cannot decode sound: ") + SDL_GetError();
    return false;
  }
  SDL_FreeWAV(buffer);
  return true;
}

// Music is halted before it is freed, and the channels stop before the device closes. After a
// failed Open there is nothing in the mixer left to undo.
MixerAudioBackend::~MixerAudioBackend() {
  if (!_open) return;
  Mix().HaltMusic();
  _music.reset();
  Mix().HaltChannel(-1);
  Mix().CloseAudio();
  Mix().Quit();
}

bool MixerAudioBackend::Prepare(const AudioClip& clip, std::string& error) {
  if (clip.nativeOwner() == this && clip.native()) return true;
  // Decodes to the device's format, so alen counts bytes of output; the 1 has SDL_mixer close the
  // file.
  Mix_Chunk* c = Mix().LoadWAV_RW(SDL_RWFromFile(clip.path().c_str(), "rb"), 1);
  if (!c) {
    error = std::string("cannot decode sound: ") + Mix_GetError();
    return false;
  }
  auto n = std::make_unique<MixerClip>();
  n->base.reset(c);
  // Two bytes per sample: 352800 bytes at 2 channels and 44100 Hz are 2 s. In another format the
  // length stays as it was.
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
  // 100 frames at pitch 2 become 50, at 0.5 they become 200; at least one is kept.
  size_t outFrames = std::max<size_t>(1, static_cast<size_t>(std::floor(frames / pitch)));
  out.resize(outFrames * static_cast<size_t>(channels));
  for (size_t i = 0; i < outFrames; ++i) {
    // At pitch 1.5, output frame 3 lies at 4.5, halfway between input frames 4 and 5.
    double src = static_cast<double>(i) * pitch;
    size_t i0 = std::min(static_cast<size_t>(src), frames - 1);
    // The last frame has no successor, so both indices stop there.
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
  // Prepare succeeded, so the native data is this backend's own and the cast holds.
  auto* n = static_cast<MixerClip*>(clip.native());
  Mix_Chunk* chunk = n->base.get();
  // Pitch in hundredths, from 10 to 400: 1.234 becomes 123, so close pitches share a copy.
  int key = static_cast<int>(std::lround(std::clamp(pitch, 0.1f, 4.0f) * 100.0f));
  // Resample reads 16-bit samples, so other device formats play at the original pitch.
  if (key != 100 && _format == AUDIO_S16SYS) {
    auto it = n->variants.find(key);
    if (it == n->variants.end()) {
      // The map is ordered by pitch, so the copy dropped is the lowest-pitched, not the oldest; a
      // channel still playing it is halted.
      if (n->variants.size() >= MAX_VARIANTS) n->variants.erase(n->variants.begin());
      auto v = std::make_unique<Variant>();
      size_t frames = chunk->alen / (2u * static_cast<unsigned>(_channels));
      v->samples =
          Resample(reinterpret_cast<const int16_t*>(chunk->abuf), frames, _channels, key / 100.0f);
      // The chunk only points at the samples, so the vector must not grow afterwards. Moving the
      // unique_ptr into the map leaves both in place.
      v->chunk.reset(Mix().QuickLoad_RAW(reinterpret_cast<Uint8*>(v->samples.data()),
                                         static_cast<Uint32>(v->samples.size() * 2)));
      it = n->variants.emplace(key, std::move(v)).first;
    }
    if (it->second->chunk) chunk = it->second->chunk.get();
  }
  // Takes the first free channel; with none free it returns -1 and the sound is dropped. Loop
  // count -1 repeats without end, and the last -1 sets no time limit.
  int ch = Mix().PlayChannelTimed(-1, chunk, loop ? -1 : 0, -1);
  if (ch < 0 || ch >= CHANNELS) return NO_VOICE;
  // Set for each sound, since a channel keeps the volume of the one before.
  Mix().Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  uint32_t gen = ++_generation[static_cast<size_t>(ch)];
  // Channel 3 at count 5 gives 5 * 256 + 4 = 1284.
  return (static_cast<Voice>(gen) << 8) | (ch + 1);
}

// Undoes the packing: 1284 gives channel 3 and count 5. If another sound has since taken the
// channel, the count differs and -1 keeps calls meant for the old one away from it.
int MixerAudioBackend::Channel(Voice v) const {
  if (v == NO_VOICE) return -1;
  int ch = static_cast<int>(v & 0xff) - 1;
  uint32_t gen = static_cast<uint32_t>(v >> 8);
  if (ch < 0 || ch >= CHANNELS || _generation[static_cast<size_t>(ch)] != gen) return -1;
  return ch;
}

void MixerAudioBackend::Stop(Voice v) {
  int ch = Channel(v);
  if (ch >= 0) Mix().HaltChannel(ch);
}

bool MixerAudioBackend::IsPlaying(Voice v) const {
  int ch = Channel(v);
  // The count still matches after a sound ends by itself, so the channel must be asked too.
  return ch >= 0 && Mix().Playing(ch) != 0;
}

void MixerAudioBackend::SetVoiceVolume(Voice v, float volume) {
  int ch = Channel(v);
  if (ch >= 0)
    Mix().Volume(ch,
                 static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void MixerAudioBackend::SetMasterVolume(float volume) {
  Mix().MasterVolume(
      static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

bool MixerAudioBackend::PlayMusic(const std::string& fullPath, float fadeSec, std::string& error) {
  Mix_Music* m = Mix().LoadMUS(fullPath.c_str());
  if (!m) {
    error = std::string("cannot open music: ") + Mix_GetError();
    return false;
  }
  // The old stream must be halted before it is freed, or the mixer thread reads freed memory.
  Mix().HaltMusic();
  auto next = std::make_unique<MusicStream>();
  next->music.reset(m);
  _music = std::move(next);
  int ms = static_cast<int>(std::lround(std::max(0.0f, fadeSec) * 1000.0f));
  if ((ms > 0 ? Mix().FadeInMusic(m, -1, ms) : Mix().PlayMusic(m, -1)) != 0) {
    error = std::string("cannot play music: ") + Mix_GetError();
    _music.reset();
    return false;
  }
  return true;
}

void MixerAudioBackend::StopMusic(float fadeSec) {
  int ms = static_cast<int>(std::lround(std::max(0.0f, fadeSec) * 1000.0f));
  // The fade runs on in the mixer after this returns, so _music is kept and freed only by a later
  // PlayMusic or the destructor.
  if (ms > 0 && Mix().PlayingMusic())
    Mix().FadeOutMusic(ms);
  else
    Mix().HaltMusic();
}

bool MixerAudioBackend::MusicPlaying() const {
  return Mix().PlayingMusic() != 0;
}

void MixerAudioBackend::SetMusicVolume(float volume) {
  // Not scaled by Mix_MasterVolume, which acts on the channels; Music::EffectiveVolume already
  // includes the master level.
  Mix().VolumeMusic(static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

}  // namespace engine
