#pragma once

// Shared set-up for the engine core tests: a clean world with one empty active scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/runtime/Engine.h"
#include "tests/support/WorldReset.h"

namespace coretest {

/// Steps record themselves here as "<name>.<Step>".
inline std::vector<std::string>& Trace() {
  static std::vector<std::string> t;
  return t;
}

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath(std::string(QT_TEST_FIXTURES) + "/core");
    scene = engine::SceneManager::CreateEmptyScene("test");
    Trace().clear();
  }
  void TearDown() override { testsupport::DropWorld(); }
  /// One frame of the real loop.
  void Frame(float dt = 0.02f) { engine::Engine::instance().RunFrame(dt); }

  engine::Scene* scene = nullptr;
};

}  // namespace coretest
