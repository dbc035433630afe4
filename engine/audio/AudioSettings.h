#pragma once

namespace engine {

/// The master volume, kept in the "master_volume" preference (0..100, default 100).
class AudioSettings {
 public:
  static constexpr const char* MASTER_VOLUME_KEY = "master_volume";
  /// 0..1
  static float masterVolume();
  static void SetMasterVolume(float volume01);
};

}  // namespace engine
