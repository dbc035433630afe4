#pragma once

namespace engine {

/// The engine's process-wide state in one place, so a test starts each case from a clean slate
/// with one call (game::GameState::Reset adds the game's). What it puts back as a program starts
/// it: no scenes, objects, templates or loaded assets; the clock, the time scale and the physics
/// settings at their defaults; the shared random generator at its unseeded start; no input held; no
/// music; the screen at 1280 x 720; no shared materials; the preferences and any quit request
/// forgotten in memory (files are left alone); the default platform services. It keeps what the
/// registration lists made known and the data folders set.
class EngineState {
 public:
  static void Reset();
};

}  // namespace engine
