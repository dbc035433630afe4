// The world angle and gravity turning by quarter turns, the listeners, and the scene counters.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/runtime/Engine.h"
#include "game/sandbox/Globals.h"
#include "game/sandbox/SandboxManager.h"

namespace {

using engine::Vector2;

// Both ends of a test run Clean, because gravity, the time scale and the loaded scenes belong to
// the process rather than to the fixture and would otherwise carry over into the next test.
class SandboxManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clean();
    scene = engine::SceneManager::CreateEmptyScene("game_base");
  }
  void TearDown() override { Clean(); }
  static void Clean() {
    engine::SceneManager::UnloadAll();
    engine::Lifecycle::ResetAll();
    engine::Time::Reset();
    engine::Time::SetTimeScale(1.0f);
    engine::Physics2D::ResetSettings();
  }
  game::SandboxManager* MakeSandbox() {
    return scene->CreateGameObject("Sandbox")->AddComponent<game::SandboxManager>();
  }
  // One frame of 0.02 s. The counter test relies on this length giving exactly one physics step
  // per frame at time scale 1.
  void Frame() { engine::Engine::instance().RunFrame(0.02f); }

  engine::Scene* scene = nullptr;
};

// Keeps the announced angles in order, so a test can compare the whole sequence and notice a
// missing or doubled call.
struct Listener {
  std::vector<float> angles;
  void OnAngle(float a) { angles.push_back(a); }
};

// RotateWorld takes signed quarter turns. The angle keeps its sign and drops to 0 on reaching a
// full turn either way, so four turns of -1 give -90, -180, -270, 0. Gravity keeps its length of
// 20: angle 90 points it at (20, 0), 180 at (0, 20), and both 270 and -90 at (-20, 0).
TEST_F(SandboxManagerTest, QuarterTurnsWrapAtAFullTurnAndTurnGravityWithThem) {
  struct Case {
    std::vector<float> turns;
    std::vector<float> angles;
    Vector2 gravity;
  } cases[] = {
      {{1, 1, 1, 1}, {90, 180, 270, 0}, {0, -20}},
      {{-1}, {-90}, {-20, 0}},
      {{1}, {90}, {20, 0}},
      {{-1, 1, 1, 1, 1}, {-90, 0, 90, 180, 270}, {-20, 0}},
      {{-1, -1, -1, -1}, {-90, -180, -270, 0}, {0, -20}},
      {{1, 1, 1, -1}, {90, 180, 270, 180}, {0, 20}},
      {{1, 1, 1, 1, 1, 1, 1, 1, 1}, {90, 180, 270, 0, 90, 180, 270, 0, 90}, {20, 0}},
  };
  for (const Case& c : cases) {
    // SetUp serves just the first case. The later ones need the angle and gravity back at their
    // beginnings, and Clean unloads the scene, so a new one must be made before MakeSandbox uses
    // it.
    Clean();
    scene = engine::SceneManager::CreateEmptyScene("game_base");
    game::SandboxManager* s = MakeSandbox();
    Listener l;
    // No frame runs in this test, so the start step's announcement of 0 is absent from the
    // expected lists.
    engine::Connection listening = s->OnWorldAngleChanged.Add(&l, &Listener::OnAngle);
    for (float t : c.turns) s->RotateWorld(t);
    EXPECT_EQ(l.angles, c.angles);
    EXPECT_EQ(s->WorldAngle(), c.angles.back());
    // Exact: gravity never drifts off its axis, however many turns.
    EXPECT_EQ(engine::Physics2D::gravity(), c.gravity);
  }
}

TEST_F(SandboxManagerTest, CreationPutsGravityStraightDownAndStartTellsTheListeners) {
  engine::Physics2D::SetGravity({20, 0});  // turned by a previous game
  game::SandboxManager* s = MakeSandbox();
  // Checked before a frame has run: gravity must be right as soon as the component is added, not
  // from the start step on.
  EXPECT_EQ(engine::Physics2D::gravity(), Vector2(0, -20));
  EXPECT_EQ(game::SandboxManager::singleton(), s);
  Listener first, second;
  engine::Connection firstListens = s->OnWorldAngleChanged.Add(&first, &Listener::OnAngle);
  engine::Connection secondListens = s->OnWorldAngleChanged.Add(&second, &Listener::OnAngle);
  Frame();  // start step
  EXPECT_EQ(first.angles, std::vector<float>{0});
  EXPECT_EQ(second.angles, std::vector<float>{0});
  s->RotateWorld(-1);
  // Disconnecting between two equal turns shows that it affects one listener alone: the first
  // stops at -90 while the second goes on to -180.
  firstListens.Disconnect();
  s->RotateWorld(-1);
  EXPECT_EQ(first.angles, (std::vector<float>{0, -90}));
  EXPECT_EQ(second.angles, (std::vector<float>{0, -90, -180}));
}

TEST_F(SandboxManagerTest, TurnsEvenWithNobodyListening) {
  // The camera and the bipeds turn on the same input regardless, so gravity follows them.
  game::SandboxManager* s = MakeSandbox();
  s->RotateWorld(1);
  EXPECT_EQ(s->WorldAngle(), 90);
  EXPECT_EQ(engine::Physics2D::gravity(), Vector2(20, 0));
}

TEST_F(SandboxManagerTest, TheRestartAndReturnCommandsLoadScenes) {
  game::SandboxManager* s = MakeSandbox();
  s->ResumeGame();  // no ad manager: nothing happens
  EXPECT_FALSE(engine::SceneManager::loadPending());
  s->RestartGame();
  // The test ends at the pending flag. No frame follows, so the load is requested but not carried
  // out here.
  EXPECT_TRUE(engine::SceneManager::loadPending());
}

TEST_F(SandboxManagerTest, PhysicsStepsStopWithTimeButFramesGoOn) {
  auto* g = scene->CreateGameObject("Globals")->AddComponent<game::Globals>();
  EXPECT_EQ(game::Globals::singleton(), g);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(g->PhysicsUpdateCount(), 5u);
  EXPECT_EQ(g->UpdateCount(), 5u);
  // With time stopped, three more frames take the update count from 5 to 8 while the physics count
  // stays at 5.
  engine::Time::SetTimeScale(0);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(g->PhysicsUpdateCount(), 5u);
  EXPECT_EQ(g->UpdateCount(), 8u);
}

}  // namespace
