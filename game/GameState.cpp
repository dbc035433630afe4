/*
 * Puts process-wide state back to its starting values, the engine's first and then the game's
 * statics one by one; a static added to the game needs its own line here, or its value carries
 * into the next test case.
 */
#include "game/GameState.h"

#include "engine/runtime/EngineState.h"
#include "game/diagnostics/Debug.h"
#include "game/gameplay/GameManager.h"
#include "game/generation/LevelContext.h"
#include "game/generation/MyLevelManager.h"
#include "game/persistence/GameSaveManager.h"
#include "game/services/AdManager.h"

namespace game {

void GameState::Reset() {
  engine::EngineState::Reset();
  LevelContext::level_no = 0;
  LevelContext::level_level = 0;
  LevelContext::freeModeState.clear();
  LevelContext::lookup = &MyLevelManager::LookupLevel;  // as the registration list installs it
  GameManager::ForgetStartOptions();
  AdManager::WHAT_REWARD = 0;
  Development::Debug::ClearValues();
  GameSaveManager::ResetForTests();
}

}  // namespace game
