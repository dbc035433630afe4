#include "game/gameplay/GameManager.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/runtime/Options.h"
#include "game/UISignal.h"
#include "game/generation/MyLevelManager.h"
#include "game/persistence/InvestmentManager.h"

namespace game {

QT_DEFINE_COMPONENT(GameManager)

GameManager::GameManager()
    : _defaultProfile(std::make_shared<game::Profile>()), _profile(_defaultProfile) {}

GameManager::GameManager(const GameManager& o)
    : engine::Component(o),
      _menuUISignal(o._menuUISignal),
      _defaultProfile(std::make_shared<game::Profile>(*o._defaultProfile)),
      _profile(_defaultProfile) {}

void GameManager::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_menuUISignal);
  ::engine::Field(v, "_defaultProfile", *_defaultProfile);
}

void GameManager::Awake() {
  if (GameManager* older = singleton(); older && older != this) Destroy(older->gameObject());
  _singleton = this;
  gameObject()->DontDestroyOnLoad();
  engine::Application::SetRunInBackground(true);
  engine::Application::SetTargetFrameRate(60);
  // A game left while paused (a finished level, the continue menu) must not leave the menu's
  // own game time standing still.
  engine::Time::SetTimeScale(1.0f);
  GameSaveManager::Initialize();
  LoadProfile();
  _sceneLoaded = engine::SceneManager::sceneLoaded.Add(this, &GameManager::SceneLoaded);
}

void GameManager::Start() {
  ApplyStartOptions();
}

void GameManager::OnDestroy() {
  if (singleton() == this) _singleton.Reset();
}

void GameManager::ApplyStartOptions() {
  // --free and --level act once per run, from the first title menu: returning to the menu
  // later must not throw the player back into a game.
  if (_startOptionsApplied) return;
  _startOptionsApplied = true;
  const engine::Options& o = engine::Options::current();
  if (o.freeMode) {
    StartFreeGame();
  } else if (o.level != 0) {
    if (auto* levels = engine::Lifecycle::FindObjectOfType<MyLevelManager>()) {
      levels->levelNextClicked(o.level);
    } else if (LevelContext::SelectLevel(o.level)) {
      StartGame();
    }
  }
}

void GameManager::StartGame() {
  engine::SceneManager::LoadScene(std::string(GAME_SCENE_NAME));
}

void GameManager::StartFreeGame() {
  MyLevelManager::level_no = 0;
  StartGame();
}

void GameManager::ReloadActiveScene() {
  engine::SceneManager::ReloadActiveScene();
}

void GameManager::ReturnToMenu() {
  ForceReturnToMenu();
}

void GameManager::ForceReturnToMenu() {
  engine::SceneManager::LoadScene(std::string(MENU_SCENE_NAME));
}

void GameManager::RestartFromGame(bool& handled) {
  if (GameManager* manager = singleton()) {
    manager->ReloadActiveScene();
    handled = true;
  }
}

void GameManager::ReturnToMenuFromGame() {
  if (GameManager* manager = singleton())
    manager->ReturnToMenu();
  else
    ForceReturnToMenu();
}

void GameManager::StartGameFromLevelList() {
  if (GameManager* manager = singleton()) manager->StartGame();
}

void GameManager::SaveProfileFromCatalogue() {
  if (GameManager* manager = singleton()) manager->SaveProfile();
}

void GameManager::ShowCoins() {
  if (UISignal* signal = _menuUISignal.Get())
    signal->Output(SandboxValue::CoinCount, std::to_string(_profile->Coins()));
}

void GameManager::LoadProfile() {
  engine::Log::Write(PROFILE_REMINDER);
  GameSaveManager::SaveObject stored = GameSaveManager::GetObject(PROFILE_SAVE_KEY);
  const auto* profile = std::get_if<std::shared_ptr<game::Profile>>(&stored);
  _profile = profile && *profile ? *profile : _defaultProfile;
  PopulateUnlocks();
  ShowCoins();
}

GameSaveManager::SaveResult GameManager::SaveProfile() {
  ShowCoins();
  SetProfileUnlocks();
  return GameSaveManager::SetObject(PROFILE_SAVE_KEY, _profile);
}

GameSaveManager::SaveResult GameManager::deleteAllCoins() {
  _profile->SetCoins(0);
  return SaveProfile();
}

void GameManager::PopulateUnlocks() {
  InvestmentManager* catalogue = InvestmentManager::singleton();
  if (!catalogue) return;
  // A profile saved by a longer catalogue has flags for entries that no longer exist; they
  // are left alone rather than written past the end.
  auto copy = [](const std::vector<bool>& flags, std::vector<Unlockable>& entries) {
    for (size_t i = 0; i < flags.size() && i < entries.size(); ++i)
      entries[i].SetUnlocked(flags[i]);
  };
  copy(_profile->UnlockedCostumes(), catalogue->UnlockableCostumes());
  copy(_profile->UnlockedEffects(), catalogue->UnlockableEffects());
}

void GameManager::SetProfileUnlocks() {
  InvestmentManager* catalogue = InvestmentManager::singleton();
  // Without a catalogue there is nothing to copy; the stored flags must survive the save.
  if (!catalogue) return;
  auto flags = [](const std::vector<Unlockable>& entries) {
    std::vector<bool> out;
    out.reserve(entries.size());
    for (const Unlockable& u : entries) out.push_back(u.Unlocked());
    return out;
  };
  _profile->SetUnlockedCostumes(flags(catalogue->UnlockableCostumes()));
  _profile->SetUnlockedEffects(flags(catalogue->UnlockableEffects()));
}

void GameManager::SceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode) {
  (void)mode;
  // An older manager still waiting for its end-of-frame destruction must not touch the game.
  if (singleton() != this || !scene) return;
  if (scene->name() == GAME_SCENE_NAME) _profile->RefreshScore();
}

}  // namespace game
