#include "engine/audio/Music.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

struct MusicState {
  std::string current;
  float duck = 1.0f;
  bool muted = false;
  float applied = -1.0f;
  const AudioBackend* appliedTo = nullptr;
  std::set<std::string> reported;
};

MusicState& State() {
  static MusicState s;
  return s;
}

}  // namespace

void Music::Play(const std::string& assetPath, float fadeSec) {
  MusicState& s = State();
  AudioBackend& b = AudioBackend::Current();
  if (assetPath == s.current && b.MusicPlaying()) return;
  // The stream starts at the level it should have, not at whatever the last one had.
  ApplyVolume();
  std::string error;
  if (!b.PlayMusic(AssetDatabase::FullPath(assetPath), fadeSec, error)) {
    s.current.clear();
    if (s.reported.insert(assetPath).second)
      Log::Warning("audio", "music \"" + assetPath + "\" not played: " + error);
    return;
  }
  s.current = assetPath;
}

void Music::Stop(float fadeSec) {
  AudioBackend::Current().StopMusic(fadeSec);
  State().current.clear();
}

const std::string& Music::current() {
  return State().current;
}

bool Music::playing() {
  return !State().current.empty() && AudioBackend::Current().MusicPlaying();
}

void Music::SetDuck(float level01) {
  State().duck = std::isfinite(level01) ? std::clamp(level01, 0.0f, 1.0f) : 1.0f;
}

float Music::duck() {
  return State().duck;
}

void Music::SetMuted(bool m) {
  State().muted = m;
}

bool Music::muted() {
  return State().muted;
}

float Music::EffectiveVolume() {
  const MusicState& s = State();
  if (s.muted) return 0.0f;
  return AudioSettings::masterVolume() * AudioSettings::musicVolume() * s.duck;
}

void Music::ApplyVolume() {
  MusicState& s = State();
  AudioBackend& b = AudioBackend::Current();
  float v = EffectiveVolume();
  if (v == s.applied && s.appliedTo == &b) return;
  b.SetMusicVolume(v);
  s.applied = v;
  s.appliedTo = &b;
}

void Music::Reset() {
  State() = MusicState{};
}

}  // namespace engine
