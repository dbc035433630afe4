#include "engine/audio/SilentAudioBackend.h"

#include <algorithm>
#include <filesystem>

#include "engine/audio/AudioClip.h"

namespace engine {

AudioBackend::Voice SilentAudioBackend::Play(const AudioClip& clip, float volume, float pitch,
                                             bool loop) {
  float p = std::max(0.01f, pitch);
  auto len =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(clip.length() / p));
  // Finished voices are dropped as new ones start, so the map stays small.
  auto now = Clock::now();
  for (auto it = _voices.begin(); it != _voices.end();)
    it = !it->second.loop && it->second.end <= now ? _voices.erase(it) : std::next(it);
  Voice v = _next++;
  _voices[v] = {now + len, loop};
  return v;
}

bool SilentAudioBackend::IsPlaying(Voice v) const {
  auto it = _voices.find(v);
  if (it == _voices.end()) return false;
  return it->second.loop || Clock::now() < it->second.end;
}

bool SilentAudioBackend::PlayMusic(const std::string& fullPath, float, std::string& error) {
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
