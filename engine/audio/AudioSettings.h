#pragma once

namespace engine {

/// The volume preferences: "master_volume" (0..100, default 100) over everything, and the
/// floats "music_volume" and "effects_volume" (0..1, default 1) for the music stream and the
/// sound effects. Out-of-range or damaged values read as the nearest valid one.
class AudioSettings {
 public:
  static constexpr const char* MASTER_VOLUME_KEY = "master_volume";
  static constexpr const char* MUSIC_VOLUME_KEY = "music_volume";
  static constexpr const char* EFFECTS_VOLUME_KEY = "effects_volume";
  /// 0..1
  static float masterVolume();
  static void SetMasterVolume(float volume01);
  static float musicVolume();
  static void SetMusicVolume(float volume01);
  static float effectsVolume();
  static void SetEffectsVolume(float volume01);
};

}  // namespace engine
