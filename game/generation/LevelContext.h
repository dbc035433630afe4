#pragma once

#include <string>

namespace game {

/// The level being played, as the level catalogue hands it to the chamber generator across the
/// scene load. The catalogue keeps its statics here (or mirrors them) and installs `lookup`;
/// until it does, only free mode and levels set up by hand (tests, tools) exist.
class LevelContext {
 public:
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
