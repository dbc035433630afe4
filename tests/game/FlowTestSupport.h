#pragma once

// Shared set-up for the tests of the application flow, the level catalogue and the title menu:
// a clean world, an assets folder that is the real one except for a small stand-in game scene
// (tests/fixtures/flow/game_base.json), a private data folder (prefs and save file), a fixed
// device identity, and helpers to load the real title menu and drive frames.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Options.h"
#include "engine/services/DeviceIdentity.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/gameplay/GameManager.h"
#include "game/generation/LevelContext.h"
#include "game/generation/MyLevelManager.h"
#include "game/persistence/GameSaveManager.h"
#include "tests/support/WorldReset.h"

namespace flowtest {

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clean();
    _savedOptions = engine::Options::current();
    engine::Options::current() = engine::Options();
    _dataDir = std::filesystem::temp_directory_path() /
               ("qt_flow_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(_dataDir);
    std::filesystem::create_directories(_dataDir / "data");
    MakeAssets(_dataDir / "assets");
    engine::Application::SetPersistentDataPath((_dataDir / "data").string());
    engine::Prefs::ResetForTests();
    game::GameSaveManager::ResetForTests();
    game::GameSaveManager::SetDeviceIdentity(
        engine::DeviceIdentity::Fixed("flow-test-device-0123456789abcdef", 7));
    engine::SceneManager::SetBuildList({"title_menu", "game_base"});
  }

  void TearDown() override {
    Clean();
    engine::Application::SetDataPath("");
    engine::Options::current() = _savedOptions;
    engine::Prefs::ResetForTests();
    game::GameSaveManager::ResetForTests();
    engine::Application::SetPersistentDataPath("");
    std::filesystem::remove_all(_dataDir);
  }

  /// Loads the real title menu at once (creation steps run, starts wait for the first frame).
  void LoadMenu() { engine::SceneManager::LoadSceneNow(game::GameManager::MENU_SCENE_NAME); }

  void Frame() { engine::Engine::instance().RunFrame(1.0f / 60.0f); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  /// A new run of the program with the same data folder: statics as at start-up, prefs and
  /// the save file read again.
  void RestartProgram() {
    engine::Prefs::Save();
    Clean();
    engine::Prefs::Load();
    game::GameSaveManager::ResetForTests();
    game::GameSaveManager::SetDeviceIdentity(
        engine::DeviceIdentity::Fixed("flow-test-device-0123456789abcdef", 7));
  }

  static engine::GameObject* Find(const std::string& path) {
    engine::Scene* s = engine::SceneManager::GetActiveScene();
    return s ? s->Find(path) : nullptr;
  }
  static std::string TextOf(const std::string& path) {
    engine::GameObject* go = Find(path);
    engine::Text* t = go ? go->GetComponent<engine::Text>() : nullptr;
    return t ? t->text() : "<no text at " + path + ">";
  }
  /// Clicks a button of the active scene from code.
  static void Press(const std::string& path) {
    engine::GameObject* go = Find(path);
    ASSERT_NE(go, nullptr) << path;
    auto* b = go->GetComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->Press();
  }
  /// Runs frames until a pending scene load happened; the name of the scene loaded then.
  std::string SceneAfterLoad() {
    if (!engine::SceneManager::loadPending()) return "<no load pending>";
    Frame();
    engine::Scene* s = engine::SceneManager::GetActiveScene();
    return s ? s->name() : "<no scene>";
  }
  std::string SavePath() const {
    return (_dataDir / "data" / game::GameSaveManager::SAVE_NAME).string();
  }

  static constexpr const char* COINS = "Canvas/Coins/Count";
  static constexpr const char* REACHED = "Canvas/Menu/PlayReached/Number";
  static constexpr const char* LEVELS = "Canvas/LevelsPanel";
  static std::string LevelButton(int n) {
    return "Canvas/LevelsPanel/Window/Scroll View/Content/(" + std::to_string(n) + ") ";
  }

  std::filesystem::path _dataDir;

 private:
  /// The real assets, linked entry by entry, with the stand-in game scene.
  static void MakeAssets(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    const fs::path real = QT_ASSETS_DIR;
    fs::create_directories(root / "scenes");
    for (const auto& e : fs::directory_iterator(real))
      if (e.path().filename() != "scenes") fs::create_symlink(e.path(), root / e.path().filename());
    for (const auto& e : fs::directory_iterator(real / "scenes"))
      if (e.path().filename() != "game_base.json")
        fs::create_symlink(e.path(), root / "scenes" / e.path().filename());
    fs::copy_file(fs::path(QT_TEST_FIXTURES) / "flow" / "game_base.json",
                  root / "scenes" / "game_base.json");
    engine::Application::SetDataPath(root.string());
  }

  static void Clean() { testsupport::DropWorld(); }

  engine::Options _savedOptions;
};

}  // namespace flowtest
