#pragma once

namespace game {

/// The player's comfort and display choices, kept as preferences (ints 0/1, each 0 by
/// default, which is the game as designed). Read where they take effect, so a change made in
/// the settings screen applies at once.
class GameSettings {
 public:
  static constexpr const char* FULLSCREEN_KEY = "fullscreen";
  static constexpr const char* REDUCED_SHAKE_KEY = "reduced_shake";
  static constexpr const char* REDUCED_TURN_KEY = "reduced_turn";
  static constexpr const char* HIGH_CONTRAST_KEY = "high_contrast";
  /// The ghost of a level's best run shows while it is played again: 1 (the default) or 0.
  static constexpr const char* GHOSTS_KEY = "ghosts";

  /// The camera shakes far less when a ninja dies.
  static bool ReducedShake();
  /// The view snaps to a quarter turn instead of swinging round, and a dizzy view spins slowly.
  static bool ReducedTurn();
  /// Pale level backgrounds behind the dark walls, and solid panels behind the numbers.
  static bool HighContrast();

  static void SetReducedShake(bool on);
  static void SetReducedTurn(bool on);
  static void SetHighContrast(bool on);
};

}  // namespace game
