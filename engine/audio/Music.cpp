/*
 * Keeps the state of the single music stream and passes it to whichever audio backend is current.
 * Play and Stop act on the backend at once, while duck and mute only change the stored state until
 * ApplyVolume runs. That state sits in one MusicState, which Reset replaces whole.
 */
#include "engine/audio/Music.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/platform/FileService.h"

namespace engine {

namespace {

struct MusicState {
  std::string current;
  float duck = 1.0f;
  bool muted = false;
  // Last level sent; -1 lies outside 0..1, so the first ApplyVolume sends.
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
  std::string full = AssetDatabase::FullPath(assetPath);
  // The mixer streams the file by name, so only its size can be checked here.
  FileReadResult probe = FileService::Probe(full, FileService::MAX_MEDIA_BYTES);
  // A missing file goes on to PlayMusic, which reports it with its own error; other probe failures
  // stop here.
  if (!probe && probe.status != FileReadResult::Status::Missing) error = probe.error;
  if (!error.empty() || !b.PlayMusic(full, fadeSec, error)) {
    s.current.clear();
    // The insertion succeeds only the first time a path fails, so repeated requests log once.
    if (s.reported.insert(assetPath).second)
      Log::Warning("audio", "music \"" + assetPath + "\" not played: " + error);
    return;
  }
  s.current = assetPath;
}

void Music::Stop(float fadeSec) {
  AudioBackend::Current().StopMusic(fadeSec);
  // Cleared while the fade may still run, so asking for the same piece again starts it anew.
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
  // Master 0.8, music 0.5 and duck 0.35 give 0.14.
  return AudioSettings::masterVolume() * AudioSettings::musicVolume() * s.duck;
}

void Music::ApplyVolume() {
  MusicState& s = State();
  AudioBackend& b = AudioBackend::Current();
  float v = EffectiveVolume();
  // A new backend gets the level even when the number is the same.
  if (v == s.applied && s.appliedTo == &b) return;
  b.SetMusicVolume(v);
  s.applied = v;
  s.appliedTo = &b;
}

void Music::Reset() {
  State() = MusicState{};
}

}  // namespace engine
