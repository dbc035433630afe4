/*
 * Checks that ThemeTint recolours the particle systems of an effect, on its own object and on
 * children, toward a named colour of the current level's theme. The fixture selects level 1 in an
 * empty scene, and the test adds the level manager only after showing that an effect without one
 * keeps its colours. Each Effect call builds a fresh object, so one tint never builds on another.
 */
#include "game/generation/ThemeTint.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/ParticleSystem.h"
#include "game/generation/LevelContext.h"
#include "game/generation/MyLevelManager.h"
#include "tests/support/WorldReset.h"

using engine::Color;
using engine::ParticleSystem;

namespace {

class ThemeTintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath(QT_ASSETS_DIR);
    game::LevelContext::level_no = 1;
    scene = engine::SceneManager::CreateEmptyScene("tint");
  }
  void TearDown() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath("");
    game::LevelContext::level_no = 0;
  }

  /// An effect with a system on its root and one on a child, tinted from `source`.
  std::pair<ParticleSystem*, ParticleSystem*> Effect(const std::string& source, float amount) {
    engine::GameObject* root = scene->CreateGameObject("Effect");
    // Stays inactive while it is assembled, so that _source and _amount are already set when
    // SetActive(true) lets the tint run. Activating earlier would run it with the default fields.
    root->SetActive(false);
    auto* a = root->AddComponent<ParticleSystem>();
    a->SetStartColor(Color(1, 1, 1, 0.5f));
    auto* b = scene->CreateGameObject("Child", root->transform())->AddComponent<ParticleSystem>();
    b->SetStartColors({Color(0, 0, 0, 1)});
    auto* tint = root->AddComponent<game::ThemeTint>();
    tint->_source = source;
    tint->_amount = amount;
    root->SetActive(true);
    return {a, b};
  }

  engine::Scene* scene = nullptr;
};

}  // namespace

TEST_F(ThemeTintTest, PullsEveryStartColourTowardTheThemeKeepingOpacity) {
  auto [untouched, alsoUntouched] = Effect("camera", 1);
  EXPECT_EQ(untouched->startColor(), Color(1, 1, 1, 0.5f)) << "no level manager, no theme";

  scene->CreateGameObject("LevelManager")->AddComponent<game::MyLevelManager>();
  auto [a, b] = Effect("camera", 1);
  // Level 1's camera colour is (0.75, 0.50, 1.00).
  EXPECT_NEAR(a->startColor().r, 0.75f, 1e-5f);
  EXPECT_NEAR(a->startColor().g, 0.50f, 1e-5f);
  EXPECT_FLOAT_EQ(a->startColor().a, 0.5f);
  ASSERT_EQ(b->startColors().size(), 1u);
  EXPECT_NEAR(b->startColors()[0].b, 1.0f, 1e-5f) << "children and colour lists too";
  auto [half, _] = Effect("camera", 0.5f);
  // Half the amount goes half the way: green starts at 1, the theme has 0.50, so 1 + (0.50 - 1) *
  // 0.5 = 0.75.
  EXPECT_NEAR(half->startColor().g, 0.75f, 1e-5f);

  // Must exist before the effect is built, because the message is logged while Effect runs.
  engine::LogCapture log;
  auto [odd, __] = Effect("nowhere", 1);
  EXPECT_EQ(odd->startColor(), Color(1, 1, 1, 0.5f));
  EXPECT_TRUE(log.Contains("[effects] unknown theme colour \"nowhere\""));
}
