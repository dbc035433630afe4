/*
 * Base fixture for scene tests: a derived class calls Load first, which sets the scene that Get
 * searches, and Frames then advances the engine.
 */
#pragma once

// Loads a scene of the surfaces fixtures into a clean world and runs frames.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/runtime/Engine.h"
#include "tests/support/WorldReset.h"

namespace surfacestest {

class SurfacesTest : public ::testing::Test {
 protected:
  // The data path must be set before loading, since the scene is named relative to it. Pointers
  // obtained before this call are stale afterwards.
  void Load(const std::string& sceneName) {
    testsupport::DropWorld();
    engine::Application::SetDataPath(std::string(QT_TEST_FIXTURES) + "/surfaces");
    engine::SceneManager::LoadSceneNow(sceneName);
    scene = engine::SceneManager::GetActiveScene();
  }
  void TearDown() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath("");
  }
  /// Frames of one physics step each.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::instance().RunFrame(engine::Time::fixedDeltaTime());
  }
  // Null when the path finds no object or the object lacks the component.
  template <class T>
  T* Get(const std::string& path) {
    engine::GameObject* go = scene->Find(path);
    return go ? go->GetComponent<T>() : nullptr;
  }

  engine::Scene* scene = nullptr;
};

}  // namespace surfacestest
