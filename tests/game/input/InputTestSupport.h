#pragma once

// A clean world with one scene for the input tests, driven frame by frame with a scripted
// input state (no platform module runs in tests).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "tests/support/WorldReset.h"

namespace inputtest {

/// Runs `fn` in its frame step; made before the reader, so it writes before the reader reads
/// (the way the scene places the on-screen controls before the Inputter).
class FrameHook : public engine::Component {
  QT_COMPONENT(FrameHook, engine::Component)
 public:
  std::function<void()> fn;
  void Update() override {
    if (fn) fn();
  }
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath(std::string(QT_TEST_FIXTURES) + "/input");
    // A folder of this test's own: ctest runs tests side by side.
    engine::Application::SetPersistentDataPath(
        std::string(QT_BINARY_DIR) + "/game_input_test_data_" +
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string error;
    ASSERT_TRUE(engine::Input::LoadSettings(error)) << error;
    scene = engine::SceneManager::CreateEmptyScene("test");
  }
  void TearDown() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath("");
    engine::Application::SetPersistentDataPath("");
  }

  template <class T>
  T* Make(const std::string& name) {
    return scene->CreateGameObject(name)->AddComponent<T>();
  }

  /// One frame with `state` as the frame's input.
  void Frame(const engine::Input::FrameState& state = {}, float dt = 0.125f) {
    engine::Input::SetFrameState(state);
    engine::Engine::instance().RunFrame(dt);
  }

  static engine::Input::FrameState Keys(std::vector<std::string> keys) {
    engine::Input::FrameState s;
    s.keysHeld = std::move(keys);
    return s;
  }
  static engine::Input::FrameState Touching(engine::Vector2 at) {
    engine::Input::FrameState s;
    engine::Touch t;
    t.position = at;
    s.touches.push_back(t);
    return s;
  }

  engine::Scene* scene = nullptr;
};

}  // namespace inputtest
