#include "engine/audio/AudioSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Prefs.h"

namespace engine {

float AudioSettings::masterVolume() {
  return std::clamp(Prefs::GetInt(MASTER_VOLUME_KEY, 100), 0, 100) / 100.0f;
}

void AudioSettings::SetMasterVolume(float v) {
  Prefs::SetInt(MASTER_VOLUME_KEY, static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 100)));
}

}  // namespace engine
