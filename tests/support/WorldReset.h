#pragma once

// The clean slate every engine and game test starts from and leaves behind.

#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "game/GameState.h"

namespace testsupport {

/// Only the world's objects go: every scene and object, the loaded templates and assets, and
/// the lists of components the frame loop steps (a test's "the screen is gone" moment).
inline void DropScenes() {
  engine::SceneManager::UnloadAll();
  engine::AssetDatabase::Clear();
  engine::Lifecycle::ResetAll();
}

/// The engine's and the game's process-wide state as a program starts it (scenes, objects,
/// templates, assets, time, physics settings, input, preferences in memory, services, the level
/// played, ...): see engine::EngineState and game::GameState.
inline void DropWorld() {
  game::GameState::Reset();
}

}  // namespace testsupport
