/*
 * Returns the engine's shared state to its starting point by calling one subsystem's reset after
 * another. It holds no state of its own, so a new piece of process-wide state needs its own line
 * in the sequence.
 */
#include "engine/runtime/EngineState.h"

#include "engine/audio/Music.h"
#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Material.h"
#include "engine/services/BackendClient.h"
#include "engine/services/DailyRewardCalendar.h"
#include "engine/services/NotificationService.h"
#include "engine/services/RewardedAdService.h"

namespace engine {

void EngineState::Reset() {
  // Scenes are unloaded first, while the assets and services cleared further down are still in
  // place.
  SceneManager::UnloadAll();
  AssetDatabase::Clear();
  Lifecycle::ResetAll();
  Time::Reset();
  Random::Reset();
  Physics2D::ResetSettings();
  Input::Reset();
  Music::Reset();
  Prefs::ResetForTests();
  Application::ResetQuit();
  Screen::Set(1280, 720);
  Material::ClearShared();
  RewardedAdService::SetInstance(nullptr);
  BackendClient::SetInstance(nullptr);
  NotificationService::SetInstance(nullptr);
  DailyRewardCalendar::SetInstance(nullptr);
}

}  // namespace engine
