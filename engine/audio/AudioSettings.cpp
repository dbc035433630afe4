#include "engine/audio/AudioSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Prefs.h"

namespace engine {

namespace {

float ReadLevel(const char* key) {
  float v = Prefs::GetFloat(key, NAN);
  // A hand-edited whole number (0 or 1) is stored as an integer; it means the same level.
  if (std::isnan(v)) {
    constexpr int32_t ABSENT = INT32_MIN;
    int32_t i = Prefs::GetInt(key, ABSENT);
    v = i == ABSENT ? 1.0f : static_cast<float>(i);
  }
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

// The volumes are read at every frame to apply them.
float AudioSettings::masterVolume() {
  static Prefs::Kept<float> kept;
  return kept.Get(
      [] { return std::clamp(Prefs::GetInt(MASTER_VOLUME_KEY, 100), 0, 100) / 100.0f; });
}

void AudioSettings::SetMasterVolume(float v) {
  Prefs::SetInt(MASTER_VOLUME_KEY, static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 100)));
}

float AudioSettings::musicVolume() {
  static Prefs::Kept<float> kept;
  return kept.Get([] { return ReadLevel(MUSIC_VOLUME_KEY); });
}

void AudioSettings::SetMusicVolume(float v) {
  Prefs::SetFloat(MUSIC_VOLUME_KEY, std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f);
}

float AudioSettings::effectsVolume() {
  static Prefs::Kept<float> kept;
  return kept.Get([] { return ReadLevel(EFFECTS_VOLUME_KEY); });
}

void AudioSettings::SetEffectsVolume(float v) {
  Prefs::SetFloat(EFFECTS_VOLUME_KEY, std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f);
}

}  // namespace engine
