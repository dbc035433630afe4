#pragma once

namespace game {

/// The game's process-wide state in one place, over the engine's (engine::EngineState): the
/// level being played, the start options applied, the reward an ad pays, the debug overlay's
/// values and the save store, each as a program starts it. Tests call Reset between cases.
class GameState {
 public:
  /// engine::EngineState::Reset, then the game's own statics.
  static void Reset();
};

}  // namespace game
