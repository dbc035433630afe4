// The overlay's published values.

#include <gtest/gtest.h>

#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "game/diagnostics/Debug.h"

namespace {

using game::Development::Debug;

TEST(DebugTest, AValueIsOneLineWithItsLatestTextOnceAnOverlayExists) {
  engine::SceneManager::UnloadAll();
  engine::Lifecycle::ResetAll();
  Debug::ClearValues();
  Debug::ShowValue("Current Chamber", "1");
  EXPECT_TRUE(Debug::values().empty()) << "no overlay yet";

  engine::Scene* scene = engine::SceneManager::CreateEmptyScene("overlay");
  scene->CreateGameObject("Debug")->AddComponent<Debug>();
  Debug::ShowValue("Current Chamber", "1");
  Debug::ShowValue("Other", "x", 12);
  Debug::ShowValue("Current Chamber", "2", 30);  // keeps its padding
  ASSERT_EQ(Debug::values().size(), 2u);
  EXPECT_EQ(Debug::values()[0].title, "Current Chamber");
  EXPECT_EQ(Debug::values()[0].message, "2");
  EXPECT_EQ(Debug::values()[0].padding, 0);
  EXPECT_EQ(Debug::values()[1].padding, 12);

  // A second overlay removes itself.
  Debug* first = Debug::singleton();
  scene->CreateGameObject("Debug2")->AddComponent<Debug>();
  engine::Lifecycle::EndOfFrame();
  EXPECT_EQ(Debug::singleton(), first);
  engine::SceneManager::UnloadAll();
  engine::Lifecycle::ResetAll();
  Debug::ClearValues();
}

}  // namespace
