#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/runtime/Engine.h"
#include "game/bipeds/Biped.h"
#include "game/camera/GameCamera.h"
#include "game/input/Controller.h"
#include "tests/support/WorldReset.h"

using engine::Vector2;
using engine::Vector3;
using game::GameCamera;

namespace {

class GameCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DropWorld();
    engine::Random::InitState(7);
    engine::Application::SetDataPath(std::string(QT_TEST_FIXTURES) + "/camera");
    engine::SceneManager::LoadSceneNow("camera");
    scene = engine::SceneManager::GetActiveScene();
    camera = scene->Find("Main Camera")->GetComponent<GameCamera>();
    still = scene->Find("Still Camera")->GetComponent<GameCamera>();
    controller = std::make_shared<game::Controller>();
    controller->AllowMovement = true;
    moving = controller->OnMove.Add(this, &GameCameraTest::Moved);  // Move needs a listener
    camera->SetAspects(nullptr, controller);
  }
  void TearDown() override {
    engine::Time::SetTimeScale(1);
    testsupport::DropWorld();
    engine::Application::SetDataPath("");
  }
  void Moved(float) {}
  engine::Connection moving;
  void Frames(int n, float dt = 0.05f) {
    for (int i = 0; i < n; ++i) engine::Engine::instance().RunFrame(dt);
  }
  game::Biped* MakeBiped(Vector3 at) {
    engine::GameObject* go = scene->CreateGameObject("biped");
    go->transform()->SetPosition(at);
    return go->AddComponent<game::Biped>();
  }

  engine::Scene* scene = nullptr;
  GameCamera* camera = nullptr;
  GameCamera* still = nullptr;
  std::shared_ptr<game::Controller> controller;
};

TEST_F(GameCameraTest, CreationPutsTheCameraAtItsOffsetAndTheMarkerPlacesIt) {
  EXPECT_EQ(camera->transform()->position(), Vector3(0, 1, -10));
  GameCamera::PlaceAtLevelStart({3, 4, 0});
  // One camera answers the marker: the last one made.
  EXPECT_EQ(still->transform()->position(), Vector3(3, 4, -10));
  camera->PlaceWithOffset({3, 4, 0});
  EXPECT_EQ(camera->transform()->position(), Vector3(3, 5, -10));
}

TEST_F(GameCameraTest, QuarterTurnsAccumulateAndTheViewTakesTheShortWay) {
  for (int i = 0; i < 4; ++i) {
    controller->Rotate();
    Frames(40);  // 2 s: turned and cooled
  }
  EXPECT_EQ(camera->TargetAngle(), 360.0f);
  EXPECT_NEAR(std::fabs(camera->Roll()), 0.0f, 0.01f);
  controller->Rotate();
  EXPECT_EQ(camera->TargetAngle(), 450.0f);
  Frames(1);
  float first = camera->Roll();
  EXPECT_GT(first, 0.0f) << "a quarter further, not back through three quarters";
  EXPECT_LT(first, 90.0f);
  Frames(60);
  EXPECT_NEAR(camera->Roll(), 90.0f, 0.01f);

  // Turning the other way after moving left.
  controller->Move(-1);
  controller->Rotate();
  EXPECT_EQ(camera->TargetAngle(), 360.0f);
}

TEST_F(GameCameraTest, NauseaStopsControlSpinsTheViewAndCoolsBack) {
  controller->Rotate();
  controller->Rotate();
  EXPECT_FALSE(camera->Nauseous());
  EXPECT_FALSE(camera->SuggestWorldRotationHalt() && camera->HasFollowTarget());
  controller->Rotate();  // the third is carried out, then makes the camera nauseous
  EXPECT_EQ(camera->TargetAngle(), 270.0f);
  EXPECT_TRUE(camera->Nauseous());
  EXPECT_TRUE(camera->SuggestWorldRotationHalt());
  EXPECT_FALSE(controller->AllowMovement);
  controller->Rotate();  // gated by the controller
  EXPECT_EQ(camera->TargetAngle(), 270.0f);
  EXPECT_EQ(camera->NauseaLevel(), 3.0f);

  // The view spins at 90 degrees a second in the direction of the last rotation.
  float before = camera->Roll();
  Frames(1, 0.1f);
  EXPECT_NEAR(camera->Roll() - before, 9.0f, 1e-3f);
  EXPECT_NEAR(camera->NauseaLevel(), 2.9f, 1e-5f);

  // A shake is cancelled by the spin in the same frame and never comes back.
  camera->StartShake();
  Frames(1, 0.1f);
  EXPECT_EQ(camera->ShakeKillTime(), 0.0f);

  Frames(29, 0.1f);  // 3 s of cooling in all
  EXPECT_FALSE(camera->Nauseous());
  EXPECT_TRUE(controller->AllowMovement);
  EXPECT_EQ(camera->NauseaLevel(), 0.0f);
  Frames(80, 0.05f);
  EXPECT_NEAR(camera->Roll(), -90.0f, 0.05f) << "back to the target angle of 270";
}

TEST_F(GameCameraTest, NauseaBelowTheThresholdCoolsWithoutStoppingControl) {
  struct Case {
    int rotations;
    float coolSec;
    float expectedLevel;
  };
  const Case cases[] = {{1, 0.5f, 0.5f}, {2, 1.5f, 0.5f}, {2, 5.0f, 0.0f}, {1, 0.0f, 1.0f}};
  for (const Case& c : cases) {
    SetUp();
    for (int i = 0; i < c.rotations; ++i) controller->Rotate();
    int frames = static_cast<int>(c.coolSec / 0.05f + 0.5f);
    Frames(frames, 0.05f);
    EXPECT_NEAR(camera->NauseaLevel(), c.expectedLevel, 1e-4f) << c.rotations << "/" << c.coolSec;
    EXPECT_FALSE(camera->Nauseous());
    EXPECT_TRUE(controller->AllowMovement);
    TearDown();
  }
}

TEST_F(GameCameraTest, ShakeFadesAndTheStoppedGameIsSeenLevel) {
  Frames(1);
  camera->StartShake();  // 0.5 s at 4 degrees
  Frames(1, 0.1f);
  // Fraction (0.5 - 0.1) / 0.5 of the intensity, either way.
  EXPECT_NEAR(std::fabs(camera->Roll()), 4.0f * 0.8f, 1e-3f);
  Frames(10, 0.1f);
  EXPECT_NEAR(camera->Roll(), 0.0f, 1.0f);
  Frames(40, 0.1f);
  EXPECT_NEAR(camera->Roll(), 0.0f, 1e-3f) << "the shake has ended and the view settled";

  // Stopped mid-shake and mid-turn (a death ends the game): the shake runs its course on
  // real time and the view comes to rest on its quarter, not tilted.
  controller->Rotate();
  Frames(1, 0.02f);
  camera->StartShake();
  engine::Time::SetTimeScale(0);
  Frames(1, 0.02f);
  ASSERT_GT(std::fabs(camera->Roll() - 90.0f), 5.0f) << "still on its way round";
  Frames(60, 0.05f);
  EXPECT_NEAR(camera->Roll(), 90.0f, 1e-2f);
  engine::Time::SetTimeScale(1);
}

TEST_F(GameCameraTest, ComfortSettingsSnapTheTurnAndSoftenShakeAndSpin) {
  // The frames save the preferences: into a folder of this test's own.
  std::string dir =
      std::filesystem::temp_directory_path() / ("qt_camera_prefs_" + std::to_string(::getpid()));
  engine::Application::SetPersistentDataPath(dir);
  engine::Prefs::ResetForTests();
  engine::Prefs::SetInt("reduced_turn", 1);
  engine::Prefs::SetInt("reduced_shake", 1);
  Frames(1);
  controller->Rotate();
  Frames(1);
  EXPECT_NEAR(camera->Roll(), 90.0f, 1e-3f) << "the view is on the new quarter at once";

  camera->StartShake();  // 0.5 s at 4 degrees, a fifth of it left
  Frames(1, 0.1f);
  EXPECT_NEAR(std::fabs(camera->Roll() - 90.0f), 4.0f * 0.8f * 0.2f, 1e-3f);
  Frames(20, 0.1f);

  for (int i = 0; i < 3; ++i) controller->Rotate();  // nauseous: the spin at a quarter speed
  ASSERT_TRUE(camera->Nauseous());
  float before = camera->Roll();
  Frames(1, 0.1f);
  EXPECT_NEAR(camera->Roll() - before, 9.0f * 0.25f, 1e-3f);
  engine::Prefs::ResetForTests();
  engine::Application::SetPersistentDataPath("");
  std::filesystem::remove_all(dir);
}

TEST_F(GameCameraTest, ShakeOfZeroDurationAddsNothing) {
  Frames(1);
  still->StartShake();
  engine::Time::SetTimeScale(0);  // game time stays at the start time
  Frames(3);
  EXPECT_NEAR(still->Roll(), 0.0f, 1e-6f);
}

TEST_F(GameCameraTest, FollowsItsTargetUntilItIsGone) {
  EXPECT_FALSE(camera->HasFollowTarget());
  EXPECT_TRUE(camera->SuggestWorldRotationHalt()) << "before the flock exists";
  Frames(5);
  EXPECT_EQ(camera->transform()->position(), Vector3(0, 1, -10)) << "nothing to follow";

  game::Biped* biped = MakeBiped({10, -4, 0});
  camera->SetFollowTarget(biped);
  EXPECT_TRUE(camera->HasFollowTarget());
  EXPECT_FALSE(camera->SuggestWorldRotationHalt());
  Frames(1, 0.05f);  // a fifth of the way (rate 4 per second)
  EXPECT_NEAR(camera->transform()->position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(camera->transform()->position().y, 0.2f, 1e-4f);
  Frames(100, 0.05f);
  Vector3 p = camera->transform()->position();
  EXPECT_NEAR(p.x, 10.0f, 1e-3f);
  EXPECT_NEAR(p.y, -3.0f, 1e-3f);
  EXPECT_NEAR(p.z, -10.0f, 1e-3f);

  engine::Object::DestroyImmediate(biped->gameObject());
  EXPECT_EQ(camera->FollowTarget(), nullptr);
  EXPECT_FALSE(camera->HasFollowTarget());
  EXPECT_TRUE(camera->SuggestWorldRotationHalt());
  Frames(5);
  EXPECT_NEAR(camera->transform()->position().x, 10.0f, 1e-3f);
}

TEST_F(GameCameraTest, TheFollowOffsetTurnsWithTheView) {
  game::Biped* biped = MakeBiped({0, 0, 0});
  camera->SetFollowTarget(biped);
  controller->Rotate();  // a quarter turn counter-clockwise
  Frames(200, 0.05f);
  Vector3 p = camera->transform()->position();
  EXPECT_NEAR(p.x, -1.0f, 1e-3f);
  EXPECT_NEAR(p.y, 0.0f, 1e-3f);
}

TEST_F(GameCameraTest, ScreenPointsMapOntoThePlayPlane) {
  camera->PlaceWithOffset({5, -2, 0});  // camera at (5, -1)
  EXPECT_EQ(camera->DepthlessPosition(), Vector2(5, -1));
  Vector2 centre = camera->ScreenToWorldPoint({640, 360});
  EXPECT_NEAR(centre.x, 5.0f, 1e-4f);
  EXPECT_NEAR(centre.y, -1.0f, 1e-4f);
  // Half the view's height is the orthographic size (6 units over 360 pixels).
  Vector2 top = camera->ScreenToWorldPoint({640, 720});
  EXPECT_NEAR(top.y, 5.0f, 1e-3f);
  // Turned a quarter: the top of the screen points to -x.
  camera->transform()->SetRotation(engine::Quaternion::RollDeg(90));
  Vector2 turned = camera->ScreenToWorldPoint({640, 720});
  EXPECT_NEAR(turned.x, -1.0f, 1e-3f);
  EXPECT_NEAR(turned.y, -1.0f, 1e-3f);
  Vector2 centreTurned = camera->ScreenToWorldPoint({640, 360});
  EXPECT_NEAR(centreTurned.x, 5.0f, 1e-4f);
}

TEST_F(GameCameraTest, InputEventsRegisterOnceAndStopWhenUnregistered) {
  EXPECT_EQ(controller->OnRotate.Count(), 1u);
  camera->SetInputEvents(true);
  EXPECT_EQ(controller->OnRotate.Count(), 1u);
  camera->SetInputEvents(false);
  controller->Rotate();
  EXPECT_EQ(camera->TargetAngle(), 0.0f);
  camera->SetInputEvents(false);
  EXPECT_EQ(controller->OnRotate.Count(), 0u);
}

}  // namespace
