/*
 * Imitates playback by the clock alone. Play stores an end time per voice, and IsPlaying compares
 * it with the clock, so no update call is needed. Looping voices have no end and stay in the map
 * until Stop.
 */
#include "engine/audio/SilentAudioBackend.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/audio/AudioClip.h"

namespace engine {

SilentAudioBackend::SilentAudioBackend(Clock clock) : _clock(std::move(clock)) {
  if (!_clock)
    _clock = [] {
      using namespace std::chrono;
      return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
}

AudioBackend::Voice SilentAudioBackend::Play(const AudioClip& clip, float volume, float pitch,
                                             bool loop) {
  // A 3 s clip at pitch 2 lasts 1.5 s; the floor of 0.01 keeps a zero or negative pitch out of the
  // division.
  double lengthSec = clip.length() / std::max(0.01f, pitch);
  // Finished voices are dropped as new ones start, so the map stays small.
  double now = _clock();
  for (auto it = _voices.begin(); it != _voices.end();)
    it = !it->second.loop && it->second.endSec <= now ? _voices.erase(it) : std::next(it);
  Voice v = _next++;
  _voices[v] = {now + lengthSec, loop};
  return v;
}

bool SilentAudioBackend::IsPlaying(Voice v) const {
  auto it = _voices.find(v);
  if (it == _voices.end()) return false;
  return it->second.loop || _clock() < it->second.endSec;
}

bool SilentAudioBackend::PlayMusic(const std::string& fullPath, float, std::string& error) {
  // With an error code, a file system failure counts as no file instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fullPath, ec)) {
    error = "no music file " + fullPath;
    _musicPlaying = false;
    return false;
  }
  _musicPlaying = true;
  return true;
}

}  // namespace engine
