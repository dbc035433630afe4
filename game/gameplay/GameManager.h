#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"
#include "game/persistence/GameSaveManager.h"
#include "game/persistence/Profile.h"

namespace engine {
class Scene;
}  // namespace engine

namespace game {

class UISignal;

/// The application manager: the one object that lives across scene loads. It opens the save
/// store, holds the run's profile, saves it on request and moves the application between the
/// title menu and the game scene. Placed in the title menu; every new instance replaces the
/// older one and loads the profile afresh.
class GameManager : public engine::Component {
  QT_COMPONENT(GameManager, engine::Component)

 public:
  static constexpr const char* MENU_SCENE_NAME = "title_menu";
  static constexpr const char* GAME_SCENE_NAME = "game_base";
  static constexpr const char* PROFILE_SAVE_KEY = "profile_data";
  static constexpr const char* PROFILE_REMINDER =
      "REMINDER: Saving and loading profile data needs to work field wise, and cannot be a "
      "serialization of profile.";

  /// The live instance; set in its creation step, null once it is gone.
  static GameManager* singleton() { return _singleton.Get(); }

  GameManager();
  /// A copy authors its own default profile (not shared with the original).
  GameManager(const GameManager& o);

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// The current profile; every reader shares this one object.
  const std::shared_ptr<game::Profile>& Profile() const { return _profile; }
  /// The profile used when none is stored (authored in the title menu).
  const std::shared_ptr<game::Profile>& DefaultProfile() const { return _defaultProfile; }

  /// Loads the game scene (at the end of the frame).
  void StartGame();
  /// Free mode (level number 0), then StartGame.
  void StartFreeGame();
  /// Loads the active scene again, by its build index.
  void ReloadActiveScene();
  void ReturnToMenu();
  /// Loads the title menu without an instance (a game scene opened on its own).
  static void ForceReturnToMenu();

  // What the folders below ask of the application manager (wired in GameRegistration); each
  // does nothing, or its stated fallback, without a manager.
  /// The game-over menu's restart: the manager reloads the running scene.
  static void RestartFromGame(bool& handled);
  /// The game-over menu's way back: to the title menu, with or without a manager.
  static void ReturnToMenuFromGame();
  /// A level chosen in the level list.
  static void StartGameFromLevelList();
  /// The designer changed the catalogue's unlocks.
  static void SaveProfileFromCatalogue();

  /// The stored profile, or the default profile itself when none is stored; then the unlock
  /// flags go into the catalogue and the menu shows the coins.
  void LoadProfile();
  /// Shows the coins, copies the unlock flags into the profile and stores it, which rewrites
  /// the save file. A failed write comes back to the caller.
  GameSaveManager::SaveResult SaveProfile();
  /// No coins, then SaveProfile (the first run of the application).
  GameSaveManager::SaveResult deleteAllCoins();
  /// The profile's unlock flags into the catalogue (entries it has no flag for keep theirs).
  void PopulateUnlocks();
  /// The catalogue's unlock flags into the profile, one per entry.
  void SetProfileUnlocks();

  /// Forgets that --free / --level were applied, so the next menu applies them again (tests).
  static void ForgetStartOptions() { _startOptionsApplied = false; }

 private:
  static inline engine::Handle<GameManager> _singleton;
  void SceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode);
  void ShowCoins();
  void ApplyStartOptions();

  static inline bool _startOptionsApplied = false;

  engine::Handle<UISignal> _menuUISignal;
  std::shared_ptr<game::Profile> _defaultProfile;
  std::shared_ptr<game::Profile> _profile;
  engine::Connection _sceneLoaded;
};

}  // namespace game
