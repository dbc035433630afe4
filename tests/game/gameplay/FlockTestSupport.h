#pragma once

// A small game scene for the flock's tests: globals, sandbox manager, a floor, the camera, the
// player with its interface (texts, continue menu, level-complete panel) and the UI signal, all
// from tests/fixtures/flock/flock.json, with the real biped and effect templates of assets/.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Text.h"
#include "game/bipeds/Biped.h"
#include "game/bipeds/CollisionList.h"
#include "game/camera/GameCamera.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Player.h"
#include "game/generation/LevelContext.h"
#include "game/input/Controller.h"
#include "game/sandbox/Globals.h"
#include "game/sandbox/SandboxManager.h"
#include "tests/support/WorldReset.h"

namespace flocktest {

using engine::Vector2;
using engine::Vector3;

class FlockTest : public ::testing::Test {
 protected:
  static constexpr float FRAME = 1.0f / 60.0f;

  void SetUp() override {
    engine::Log::SetEchoToStderr(false);
    testsupport::DropWorld();
    engine::Application::SetDataPath(QT_ASSETS_DIR);
    _dataDir = std::filesystem::temp_directory_path() / ("flocktest-" + std::to_string(::getpid()));
    std::filesystem::remove_all(_dataDir);
    std::filesystem::create_directories(_dataDir);
    engine::Application::SetPersistentDataPath(_dataDir.string());
    engine::Prefs::ResetForTests();
  }

  void TearDown() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath("");
    engine::Application::SetPersistentDataPath("");
    std::filesystem::remove_all(_dataDir);
  }

  /// Builds the fixture scene as the active "game_base" scene and runs its creation steps;
  /// the application manager comes first, as it would from the title menu.
  /// `withChain` adds the game's chamber manager, which lays out a free-mode chain at once.
  void LoadFixtureScene(bool withManager = true, bool withChain = false) {
    scene = engine::SceneManager::CreateEmptyScene("game_base");
    if (withManager) scene->CreateGameObject("GameManager")->AddComponent<game::GameManager>();
    engine::SceneLoader::LoadInto(*scene, "../tests/fixtures/flock/flock.json");
    if (withChain) engine::SceneLoader::LoadInto(*scene, "scenes/parts/chamber_manager.json");
    engine::Lifecycle::ActivateRoots(scene);
    engine::SceneManager::sceneLoaded.Invoke(scene, engine::LoadSceneMode::Single);
    player = game::Player::Find();
    globals = game::Globals::singleton();
    camera = engine::Lifecycle::FindObjectOfType<game::GameCamera>();
    sandbox = game::SandboxManager::singleton();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(globals, nullptr);
    ASSERT_NE(camera, nullptr);
  }

  /// A fresh world and scene (for table cases that each need one).
  void Restart() {
    TearDown();
    SetUp();
  }

  /// A biped made straight from the template (no player involved) under the bipeds container.
  game::Biped* MakeBiped(Vector3 position) {
    const engine::GameObject* t = engine::AssetDatabase::LoadTemplate("templates/biped.json");
    engine::GameObject* go =
        engine::Instantiate(t, position, engine::Quaternion::identity(),
                            globals ? globals->containers.bipeds.Get() : nullptr);
    return go->GetComponent<game::Biped>();
  }

  /// Overwrites authored fields of a component, as a scene file would set them.
  template <class T>
  static void Author(T* component, const std::string& json) {
    ASSERT_TRUE(engine::JsonUtility::FromJsonOverwrite(json, *component)) << json;
  }

  /// The player places the flock's biped at a world point (its own spawn path).
  game::Biped* SpawnWithPlayer(Vector3 position) {
    player->TrySpawnBiped(globals->bipeds.biped.Get(), position);
    auto all = player->Bipeds();
    return all.empty() ? nullptr : all.back();
  }

  void Frame(float dt = FRAME) { engine::Engine::instance().RunFrame(dt); }
  void Frames(int n, float dt = FRAME) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }

  engine::GameObject* Find(const std::string& path) const { return scene->Find(path); }
  std::string TextOf(const std::string& path) const {
    engine::GameObject* go = Find(path);
    engine::Text* t = go ? go->GetComponent<engine::Text>() : nullptr;
    return t ? t->text() : "<no text at " + path + ">";
  }
  bool ActiveSelf(const std::string& path) const {
    engine::GameObject* go = Find(path);
    return go && go->activeSelf();
  }

  /// A contact report as the physics engine delivers it to the biped's list.
  static engine::Collision2D Contact(engine::GameObject* other, Vector2 point, Vector2 normal) {
    engine::Collision2D c;
    c.gameObject = other;
    c.contacts.push_back({point, normal.Normalized(), 0.0f});
    return c;
  }

  /// Starts a new physics step (as Globals does before the simulation).
  void NextPhysicsStep() { globals->FixedUpdate(); }

  /// Reports the contacts of one physics step to the biped, then grounds it in the next step,
  /// as the frame loop orders them.
  void GroundWith(game::Biped* biped, std::initializer_list<engine::Collision2D> contacts) {
    auto* list = biped->GetComponent<game::CollisionList>();
    NextPhysicsStep();
    for (const auto& c : contacts) list->OnCollisionStay2D(c);
    NextPhysicsStep();
    biped->UpdateGrounding();
  }

  engine::Scene* scene = nullptr;
  game::Player* player = nullptr;
  game::Globals* globals = nullptr;
  game::GameCamera* camera = nullptr;
  game::SandboxManager* sandbox = nullptr;

 private:
  std::filesystem::path _dataDir;
};

}  // namespace flocktest
