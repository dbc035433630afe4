#pragma once

#include <string>

namespace game {

/// The level being played, as the level catalogue hands it to the chamber generator across the
/// scene load. The catalogue keeps its statics here (or mirrors them) and installs `lookup`;
/// until it does, only free mode and levels set up by hand (tests, tools) exist.
class LevelContext {
 public:
  /// The preference that keeps the highest level reached: 1 to 100, or 101 once all are done.
  static constexpr const char* PREF_LEVEL_REACHED = "level_reached";
  static constexpr int LEVEL_REACHED_MAX = 101;

  /// The preference "level_reached" (default 1), held to 1..101: a value outside (a damaged
  /// or edited file) would lock every level or leave the play button without a level. Such a
  /// value is logged once and read as the nearest end; the stored value is left as it is.
  static int LevelReached();

  /// Number of the level being played, 1 to 100; 0 is free mode.
  static inline int level_no = 0;
  /// Index of the level's last chamber; kept when free mode starts.
  static inline int level_level = 0;
  /// Generator state (JSON) that free-mode chains start from instead of a fresh one; empty
  /// means fresh. Set by --seed.
  static inline std::string freeModeState;

  /// The catalogue's stored state and final chamber index of a level (1..100); false when the
  /// level is unknown.
  using Lookup = bool (*)(int levelNo, std::string& state, int& levelLevel);
  static inline Lookup lookup = nullptr;

  /// The stored state of `level_no` in level mode; empty in free mode or when no catalogue is
  /// installed.
  static std::string getCurrentLevelRNG();
  /// Sets `level_no` and `level_level` for a level through the catalogue; false (nothing
  /// changed) when there is no catalogue or it does not know the level.
  static bool SelectLevel(int levelNo);
  /// Free mode: `level_no` 0, `level_level` kept.
  static void SelectFreeMode() { level_no = 0; }
};

}  // namespace game
