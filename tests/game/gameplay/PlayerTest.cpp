#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/camera/CameraStartingPosition.h"
#include "game/generation/ChamberManager.h"
#include "game/persistence/Profile.h"
#include "tests/game/gameplay/FlockTestSupport.h"

using engine::Vector2;
using engine::Vector3;
using game::Biped;
using game::PickupType;

namespace {

class PlayerTest : public flocktest::FlockTest {
 protected:
  void SetUp() override {
    FlockTest::SetUp();
    LoadFixtureScene();
  }

  /// A free spot above the floor, in view of the camera.
  static constexpr Vector3 FREE{0, 2, 0};

  /// Places the biped and runs one frame so the camera and the visibility pass catch up.
  Biped* PlaceBiped(Vector3 at = FREE) {
    Biped* b = SpawnWithPlayer(at);
    Frame();
    return b;
  }

  /// Game time advances by `sec` in whole frames.
  void Wait(float sec) { Frames(static_cast<int>(sec / FRAME + 0.5f)); }
};

TEST_F(PlayerTest, TouchesInsideTheBorderPlaceTheBipedOthersDoNot) {
  // Border 20 px on a 1280x720 screen, bounds inclusive.
  struct Case {
    Vector2 at;
    bool allowed;
  };
  const Case cases[] = {
      {{20, 360}, true},  {{19, 360}, false}, {{1260, 360}, true}, {{1261, 360}, false},
      {{640, 20}, true},  {{640, 19}, false}, {{640, 700}, true},  {{640, 701}, false},
      {{640, 360}, true}, {{-5, -5}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(player->AllowTouch(c.at), c.allowed) << c.at.x << "," << c.at.y;
}

TEST_F(PlayerTest, AHeldTouchPlacesOneBipedAndCompletesTheFlock) {
  auto controller = player->Controller();
  ASSERT_NE(controller, nullptr);
  EXPECT_FALSE(controller->AllowMovement);
  EXPECT_TRUE(ActiveSelf("Canvas/Hint"));
  // The screen point over the free spot above the floor.
  Vector2 screen{640, 360 + 2 * 60};  // camera size 6: 60 px per unit on a 720 px screen
  for (int i = 0; i < 5; ++i) controller->Touch({screen.x, screen.y, 0});
  ASSERT_EQ(player->Bipeds().size(), 1u);
  Biped* b = player->Bipeds()[0];
  EXPECT_NEAR(b->transform()->position().y, 2.0f, 1e-3f);
  EXPECT_TRUE(player->AllBipedsSpawned());
  EXPECT_TRUE(controller->AllowMovement);
  EXPECT_EQ(camera->FollowTarget(), b);
  EXPECT_FALSE(ActiveSelf("Canvas/Hint")) << "AllBipedsSpawned reached the UI";
  EXPECT_EQ(TextOf("Canvas/Ninjas"), "01");
  EXPECT_EQ(TextOf("Canvas/Dead"), "0");
  EXPECT_EQ(b->Player<game::Player>(), player);
}

TEST_F(PlayerTest, AnOccupiedSpotOrTheSpawnDelayRefusesTheSpawn) {
  SpawnWithPlayer({0, -1, 0});  // inside the floor
  EXPECT_TRUE(player->Bipeds().empty());
  SpawnWithPlayer({0, -0.3f, 0});  // the check radius reaches the floor
  EXPECT_TRUE(player->Bipeds().empty());
  SpawnWithPlayer(FREE);
  EXPECT_EQ(player->Bipeds().size(), 1u);
}

TEST_F(PlayerTest, RotatingNeedsALivingFollowTargetAndTurnsTheWorld) {
  auto controller = player->Controller();
  controller->AllowMovement = true;
  controller->Rotate();
  EXPECT_EQ(sandbox->WorldAngle(), 0.0f) << "no biped to follow";
  PlaceBiped();
  controller->Rotate();
  EXPECT_EQ(sandbox->WorldAngle(), 90.0f);
  EXPECT_NEAR(engine::Physics2D::gravity().x, 20.0f, 1e-4f);
  EXPECT_NEAR(player->Bipeds()[0]->transform()->up().x, -1.0f, 1e-5f) << "the biped turned too";
}

TEST_F(PlayerTest, PowerupsWaitForTheDelayCoinsNeverWaitAndAreSaved) {
  Biped* b = PlaceBiped();
  auto profile = player->Profile();
  ASSERT_NE(profile, nullptr);
  int coins = profile->Coins();
  struct Step {
    float atSec;  // game time since the spawn frame
    PickupType type;
    bool taken;
  };
  // Delay 1 s between accepted non-coin pick-ups.
  const Step steps[] = {
      {0.0f, PickupType::Nitro, true},   {0.2f, PickupType::Coin, true},
      {0.5f, PickupType::Nitro, false},  {0.6f, PickupType::Coin, true},
      {1.1f, PickupType::Normous, true}, {1.2f, PickupType::Normal, false},
  };
  float start = engine::Time::time();
  for (const Step& s : steps) {
    while (engine::Time::time() - start < s.atSec - 1e-4f) Frame();
    EXPECT_EQ(player->TryPickupAllBipeds(s.type, b), s.taken) << s.atSec;
  }
  EXPECT_EQ(profile->Coins(), coins + 2);
  EXPECT_TRUE(b->UseNitroSpeed());
  // The coins went to the save file as they were taken.
  auto* manager = game::GameManager::singleton();
  ASSERT_NE(manager, nullptr);
  manager->LoadProfile();
  EXPECT_EQ(manager->Profile()->Coins(), coins + 2);
}

// A save file may hold the largest counts; one more coin or point must not wrap them into a
// negative count, in memory or in the file.
TEST_F(PlayerTest, CountsFromTheSaveFileStopAtTheirLargestValue) {
  Biped* b = PlaceBiped();
  auto profile = player->Profile();
  ASSERT_NE(profile, nullptr);
  profile->SetCoins(INT32_MAX);
  profile->SetScore(INT32_MAX);
  EXPECT_TRUE(player->TryPickupAllBipeds(PickupType::Coin, b));
  player->AddCoin(game::PointType::Chamber);
  player->AddPoints(game::PointType::Chamber);
  EXPECT_EQ(profile->Coins(), INT32_MAX);
  EXPECT_EQ(profile->Score(), INT32_MAX);
  EXPECT_EQ(engine::Prefs::GetInt("score"), INT32_MAX);
  auto* manager = game::GameManager::singleton();
  ASSERT_NE(manager, nullptr);
  manager->LoadProfile();
  EXPECT_EQ(manager->Profile()->Coins(), INT32_MAX);
  EXPECT_EQ(game::Profile::SaturatingAdd(INT32_MIN, -1), INT32_MIN);
}

TEST_F(PlayerTest, PickupsAreRefusedBeforeTheFlockExists) {
  EXPECT_FALSE(player->TryPickupAllBipeds(PickupType::Coin, nullptr));
  EXPECT_FALSE(player->TryPickupAllBipeds(PickupType::Nitro, nullptr));
}

TEST_F(PlayerTest, TheStrayCheckRunsEveryNthFrameAndOnlyOnFarOffscreenBipeds) {
  struct Case {
    int rate;
    Vector3 at;
    int frameOfDeath;  // frames after the spawn; 0 = never within 12 frames
  };
  // strayBipedDistance 10; the camera stays at (0, 0) and sees 6 units up and down.
  const Case cases[] = {
      {1, {0, 30, 0}, 1},    {3, {0, 30, 0}, 3}, {0, {0, 30, 0}, 0},
      {1, {0, 10.5f, 0}, 1}, {1, {0, 10, 0}, 0},  // off screen at exactly the distance
      {1, {0, 3, 0}, 0},                          // on screen
  };
  bool first = true;
  for (const Case& c : cases) {
    if (!first) Restart();
    first = false;
    Author(globals, "{\"bipeds\":{\"killStraysFrameRate\":" + std::to_string(c.rate) + "}}");
    Biped* b = SpawnWithPlayer(c.at);
    ASSERT_NE(b, nullptr);
    auto* rb = b->GetComponent<engine::Rigidbody2D>();
    rb->SetSimulated(false);           // it stays where it was put
    camera->SetFollowTarget(nullptr);  // and so does the camera
    int died = 0;
    for (int f = 1; f <= 12 && !died; ++f) {
      Frame();
      if (b->IsDeadFirstTime()) died = f;
    }
    EXPECT_EQ(died, c.frameOfDeath) << c.rate << " at " << c.at.x << "," << c.at.y;
    if (died) {
      Frames(60);
      EXPECT_TRUE(ActiveSelf("Canvas/Menu")) << "a stray's first death only opens the menu";
      EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    }
  }
}

TEST_F(PlayerTest, WithAChamberChainTheNinjaIsPlacedOnlyInsideItAndDiesOnceItLeavesIt) {
  Restart();
  LoadFixtureScene(true, true);
  auto* chain = game::ChamberManager::singleton();
  ASSERT_TRUE(chain && chain->valid());
  engine::Bounds first = chain->placedChambers().front().Bounds();
  // Far out in the sky nothing is placed; the player hears why.
  Vector3 sky{first.min().x - 20, first.max().y + 20, 0};
  EXPECT_FALSE(chain->InsideChain(sky.xy()));
  player->TrySpawnBiped(globals->bipeds.biped.Get(), sky);
  EXPECT_TRUE(player->Bipeds().empty());
  // Inside the first chamber, where its camera marker starts the level, the ninja goes.
  auto* marker = engine::Lifecycle::FindObjectOfType<game::CameraStartingPosition>();
  ASSERT_NE(marker, nullptr);
  Biped* b = SpawnWithPlayer(marker->WorldStartingPosition());
  ASSERT_NE(b, nullptr);
  b->GetComponent<engine::Rigidbody2D>()->SetSimulated(false);
  camera->SetFollowTarget(nullptr);
  Author(globals, "{\"bipeds\":{\"killStraysFrameRate\":1,\"strayOutsideChainDistance\":4}}");
  // Beside the first chamber, on a side where no other chamber stands.
  Vector2 side;
  for (Vector2 d : {Vector2{-1, 0}, Vector2{1, 0}, Vector2{0, 1}, Vector2{0, -1}}) {
    Vector2 edge = first.center.xy() + Vector2{d.x * first.extents.x, d.y * first.extents.y};
    if (!chain->InsideChain(edge + d * 8.0f, 6.0f)) {
      side = d;
      break;
    }
  }
  ASSERT_NE(side.SqrMagnitude(), 0.0f);
  Vector2 edge = first.center.xy() + Vector2{side.x * first.extents.x, side.y * first.extents.y};
  struct Case {
    float outside;  // world units beyond the box
    bool dies;
  };
  for (const Case& c : {Case{2, false}, Case{5, true}}) {
    Vector2 at = edge + side * c.outside;
    b->transform()->SetPosition({at.x, at.y, 0});
    camera->transform()->SetPosition({at.x, at.y, -10});  // on screen all the while
    Frames(2);
    EXPECT_EQ(b->IsDeadFirstTime(), c.dies) << c.outside << " units outside";
  }
}

TEST_F(PlayerTest, TheCourseOfDeathsEndsTheGameOnTheSecondDeath) {
  Biped* b = PlaceBiped();
  // 1-2: the first death pauses at once; the biped vanishes in its effect, lives on, and the
  // continue menu comes after a beat.
  b->Die();
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_TRUE(b->Vanished());
  EXPECT_FALSE(ActiveSelf("Canvas/Menu"));
  EXPECT_GT(camera->ShakeKillTime(), engine::Time::unscaledTime()) << "a short shake";
  Frames(30);
  EXPECT_FALSE(ActiveSelf("Canvas/Menu")) << "half a second in";
  Frames(30);
  EXPECT_TRUE(ActiveSelf("Canvas/Menu"));
  EXPECT_TRUE(b->gameObject()->activeSelf());
  EXPECT_EQ(player->DeadBipedCount(), 0);
  // 3: paused, a second fatal event changes nothing.
  Frames(10);
  b->Die();
  EXPECT_TRUE(b->gameObject()->activeSelf());
  EXPECT_EQ(TextOf("Canvas/Count"), "");

  // 4-5: the revival resumes time and counts down 3, 2, 1, 0; deaths are ignored meanwhile.
  player->revivePlayer();
  EXPECT_FALSE(ActiveSelf("Canvas/Menu"));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(b->Vanished()) << "seen again";
  std::vector<std::string> shown;
  float end = b->respawnDuration;
  while (engine::Time::time() <= end + 0.1f) {
    Frame();
    if (!b->IsResumeFinished()) b->Die();
    ASSERT_TRUE(b->gameObject()->activeSelf()) << "grace at " << engine::Time::time();
    ASSERT_EQ(engine::Time::timeScale(), 1.0f);
    std::string t = TextOf("Canvas/Count");
    if (shown.empty() || shown.back() != t) shown.push_back(t);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0", ""}));
  EXPECT_TRUE(b->IsResumeFinished());
  Frames(3);
  EXPECT_EQ(TextOf("Canvas/Count"), "") << "stays empty";

  // 7-8: the next death ends the game for good.
  EXPECT_FALSE(ActiveSelf("Canvas/GameOverTitle"));
  b->Die();
  EXPECT_TRUE(b->Dead());
  EXPECT_FALSE(b->gameObject()->activeSelf());
  EXPECT_EQ(player->DeadBipedCount(), 1);
  EXPECT_EQ(player->ActiveBipedCount(), 0);
  EXPECT_TRUE(player->GameOverShown());
  EXPECT_FALSE(ActiveSelf("Canvas/GameOverTitle")) << "the death is seen first";
  Frames(60);
  EXPECT_TRUE(ActiveSelf("Canvas/GameOverTitle")) << "GameOver reached the UI";
  EXPECT_EQ(TextOf("Canvas/Ninjas"), "00");
  EXPECT_EQ(TextOf("Canvas/Dead"), "1");
  auto* resume = Find("Canvas/Menu/Resume");
  EXPECT_FALSE(resume->GetComponent<engine::Button>()->interactable());
  EXPECT_EQ(resume->GetComponent<engine::Image>()->color(), engine::Color::grey());
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_FALSE(camera->HasFollowTarget());
  EXPECT_FALSE(camera->EventsState()) << "the camera stops listening";
  EXPECT_GT(camera->ShakeKillTime(), 0.0f) << "the final death shakes the view";
  EXPECT_NEAR(camera->Roll(), 0.0f, 0.25f) << "and the view has come to rest level";
  b->Die();
  EXPECT_EQ(player->DeadBipedCount(), 1) << "no second final death";
}

TEST_F(PlayerTest, ARevivalWithoutABipedStillResumes) {
  engine::Time::SetTimeScale(0.0f);
  Find("Canvas/Menu")->SetActive(true);
  player->revivePlayer();
  EXPECT_FALSE(ActiveSelf("Canvas/Menu"));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(PlayerTest, PointsKeepTheBestScoreAndLogTheScore) {
  struct Case {
    int storedBest;
    int points;
    std::vector<std::string> bestShown;
    int bestAfter;
  };
  const Case cases[] = {
      {0, 3, {"1", "2", "3"}, 3},
      {2, 3, {"2", "2", "3"}, 3},
      {10, 2, {"10", "10"}, 10},
  };
  bool first = true;
  for (const Case& c : cases) {
    if (!first) Restart();
    first = false;
    engine::Prefs::SetInt("score", c.storedBest);
    PlaceBiped();
    engine::LogCapture log;
    std::vector<std::string> shown;
    for (int i = 0; i < c.points; ++i) {
      player->AddPoints(game::PointType::Chamber);
      shown.push_back(TextOf("Canvas/Best"));
    }
    EXPECT_EQ(shown, c.bestShown);
    EXPECT_EQ(engine::Prefs::GetInt("score"), c.bestAfter);
    EXPECT_EQ(TextOf("Canvas/Score"), std::to_string(c.points));
    EXPECT_EQ(player->Profile()->Score(), c.points);
    EXPECT_TRUE(log.Contains("MYTAG AddPoints " + std::to_string(c.points)));
  }
}

TEST_F(PlayerTest, TheLastChamberOfALevelCompletesItOnce) {
  struct Case {
    int levelNo, levelLevel, reachedBefore;
    int completesAtPoint;  // 0 = never within 8 points
    int reachedAfter;
  };
  const Case cases[] = {
      {7, 5, 7, 6, 8},    // the sixth point of level 7 unlocks level 8
      {7, 5, 12, 6, 12},  // replaying an earlier level unlocks nothing
      {1, 2, 1, 3, 2},
      {0, 5, 3, 0, 3},  // free mode never completes
  };
  bool first = true;
  for (const Case& c : cases) {
    if (!first) Restart();
    first = false;
    game::LevelContext::level_no = c.levelNo;
    game::LevelContext::level_level = c.levelLevel;
    engine::Prefs::SetInt("level_reached", c.reachedBefore);
    LoadFixtureScene();  // the level is chosen before the game scene loads
    if (c.levelNo != 0) {
      // The chambers of the level, which is the score that completes it.
      EXPECT_EQ(TextOf("Canvas/Completed/CompletedScore"), std::to_string(c.levelLevel + 1));
    }
    PlaceBiped();
    int completedAt = 0;
    for (int p = 1; p <= 8 && !completedAt; ++p) {
      player->AddPoints(game::PointType::Chamber);
      if (player->LevelCompleted()) completedAt = p;
    }
    EXPECT_EQ(completedAt, c.completesAtPoint) << c.levelNo;
    EXPECT_EQ(engine::Prefs::GetInt("level_reached", 1), c.reachedAfter) << c.levelNo;
    EXPECT_FALSE(ActiveSelf("Canvas/Completed")) << "the celebration first";
    Frames(70);
    EXPECT_EQ(ActiveSelf("Canvas/Completed"), completedAt != 0);
    EXPECT_EQ(engine::Time::timeScale(), completedAt ? 0.0f : 1.0f);
  }
}

TEST_F(PlayerTest, TheClosestActiveBipedIsNoneWhenNoneIsActive) {
  Biped* b = PlaceBiped();
  EXPECT_EQ(player->ClosestActiveBipedToCamera(), b);
  b->gameObject()->SetActive(false);
  EXPECT_EQ(player->ClosestActiveBipedToCamera(), nullptr);
  player->TrySetCameraTarget();  // the target is inactive but alive: kept
  EXPECT_EQ(camera->FollowTarget(), b);
}

TEST_F(PlayerTest, ANewPickupBringsBackInactiveBipedsAtTheTaker) {
  Biped* b = PlaceBiped();
  b->transform()->SetPosition({3, 2, 0});
  // With the flock of one, the taker is the only biped: nothing returns, the event still goes.
  EXPECT_TRUE(player->TryPickupAllBipeds(PickupType::New, b));
  EXPECT_EQ(player->ActiveBipedCount(), 1);
  EXPECT_EQ(TextOf("Canvas/Ninjas"), "01");
}

TEST_F(PlayerTest, FindAnswersForTheSceneAsItIsNow) {
  // The answer is kept between changes of the hierarchy; each change below must be seen.
  engine::GameObject* go = player->gameObject();
  EXPECT_EQ(game::Player::Find(), player);
  go->SetActive(false);
  EXPECT_EQ(game::Player::Find(), nullptr) << "an inactive player is not found";
  go->SetActive(true);
  EXPECT_EQ(game::Player::Find(), player);
  player->SetEnabled(false);
  EXPECT_EQ(game::Player::Find(), player) << "a disabled one still is, as before";
  player->SetEnabled(true);
  engine::Transform* home = go->transform()->parent();
  engine::GameObject* holder = scene->CreateGameObject("Holder");
  go->transform()->SetParent(holder->transform());
  holder->SetActive(false);
  EXPECT_EQ(game::Player::Find(), nullptr) << "under an inactive parent";
  holder->SetActive(true);
  EXPECT_EQ(game::Player::Find(), player) << "under an active one";
  go->transform()->SetParent(home);

  // A player made on a new object (inactive first, so nothing of it runs) is found once active.
  engine::GameObject* second = scene->CreateGameObject("SecondPlayer");
  second->SetActive(false);
  auto* other = second->AddComponent<game::Player>();
  EXPECT_EQ(game::Player::Find(), player);
  engine::Object::DestroyImmediate(go);
  EXPECT_EQ(game::Player::Find(), nullptr) << "the destroyed one is gone, the other inactive";
  second->SetActive(true);
  EXPECT_EQ(game::Player::Find(), other);

  engine::SceneManager::CreateEmptyScene("elsewhere");
  EXPECT_EQ(game::Player::Find(), nullptr) << "nothing of the old scene is left";
}

TEST_F(PlayerTest, FindAgreesWithASearchOfTheScenesWhateverTheirShape) {
  // With one player the scenes are not walked: its own place must give the search's answer.
  engine::GameObject* go = player->gameObject();
  engine::GameObject* outer = scene->CreateGameObject("Outer");
  engine::GameObject* inner = scene->CreateGameObject("Inner", outer->transform());
  auto same = [&](const char* what) {
    EXPECT_EQ(game::Player::Find(), engine::Lifecycle::FindObjectOfType<game::Player>()) << what;
  };
  same("as built");
  go->transform()->SetParent(inner->transform());
  same("two levels down");
  outer->SetActive(false);
  same("the outer parent off");
  outer->SetActive(true);
  inner->SetActive(false);
  same("the inner parent off");
  inner->SetActive(true);
  go->transform()->SetParent(nullptr);
  engine::GameObject* copy = engine::Instantiate(go);
  same("a second player beside it");
  go->SetActive(false);
  same("the first one off, its copy on");
  go->SetActive(true);
  engine::Object::DestroyImmediate(go);
  same("only the copy left");
  engine::Lifecycle::MarkTemplate(copy);
  same("the copy made a template");
}

TEST_F(PlayerTest, TheCentroidIsOfTheActiveBipedsUnderTheContainerAsTheyAreNow) {
  // The list of bipeds is kept between frames; each change of it below must be seen.
  Biped* a = PlaceBiped({-3, 2, 0});
  ASSERT_NE(a, nullptr);
  auto centroid = [&] {
    Frame();
    return player->BipedsCentroid();
  };
  auto near = [](Vector2 p, Vector2 q) { return (p - q).Magnitude() < 0.25f; };
  EXPECT_TRUE(near(centroid(), a->transform()->position().xy()));

  Biped* b = MakeBiped({3, 2, 0});
  ASSERT_NE(b, nullptr);
  Vector2 both = centroid();
  EXPECT_TRUE(
      near(both, (a->transform()->position().xy() + b->transform()->position().xy()) * 0.5f))
      << "a biped that came is counted";
  b->gameObject()->SetActive(false);
  EXPECT_TRUE(near(centroid(), a->transform()->position().xy())) << "an inactive one is not";
  b->gameObject()->SetActive(true);
  engine::Object::DestroyImmediate(a->gameObject());
  EXPECT_TRUE(near(centroid(), b->transform()->position().xy())) << "nor a destroyed one";
}

TEST_F(PlayerTest, WithoutTheApplicationManagerTheGameSceneAsksForTheTitleMenu) {
  engine::SceneManager::UnloadAll();  // drops the kept-alive manager too
  LoadFixtureScene(false);
  EXPECT_EQ(player->Controller(), nullptr) << "nothing initialised";
  EXPECT_TRUE(engine::SceneManager::loadPending());
}

}  // namespace

namespace {

/// The shipped game scene, opened after an application manager as the title menu would.
class GameSceneTest : public flocktest::FlockTest {
 protected:
  void SetUp() override {
    FlockTest::SetUp();
    std::string error;
    ASSERT_TRUE(engine::Input::LoadSettings(error)) << error;
    engine::SceneManager::CreateEmptyScene("boot")
        ->CreateGameObject("GameManager")
        ->AddComponent<game::GameManager>();
    engine::SceneManager::LoadSceneNow("game_base");
    scene = engine::SceneManager::GetActiveScene();
    player = game::Player::Find();
    globals = game::Globals::singleton();
    camera = engine::Lifecycle::FindObjectOfType<game::GameCamera>();
    sandbox = game::SandboxManager::singleton();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(camera, nullptr);
  }
  void TearDown() override {
    engine::Input::Reset();
    FlockTest::TearDown();
  }
  /// One frame with these keys held (as the platform polls them before the frame's steps).
  void FrameWithKeys(std::vector<std::string> keys) {
    engine::Input::FrameState s;
    s.keysHeld = std::move(keys);
    engine::Input::SetFrameState(s);
    Frame();
  }
};

TEST_F(GameSceneTest, AKeyPressedBeforeAFrameChangesThatFrame) {
  Frames(5);
  Biped* b = SpawnWithPlayer({camera->DepthlessPosition().x, camera->DepthlessPosition().y, 0});
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 40; ++i) FrameWithKeys({});
  // Walking: the frame in which the key is first seen already faces and moves the biped.
  FrameWithKeys({"Left"});
  EXPECT_LT(b->transform()->localScale().x, 0.0f);
  EXPECT_LT(b->RelativeVelocity().x, 0.0f);
  // Turning: the world, gravity, the biped and the view all start turning in that frame.
  float rollBefore = camera->Roll();
  FrameWithKeys({"R"});
  EXPECT_EQ(sandbox->WorldAngle(), -90.0f);
  EXPECT_NEAR(engine::Physics2D::gravity().x, -20.0f, 1e-3f);
  EXPECT_NEAR(b->transform()->up().x, 1.0f, 1e-5f);
  EXPECT_EQ(camera->TargetAngle(), -90.0f);
  EXPECT_LT(camera->Roll(), rollBefore) << "the view moved toward the new angle";
  // Held on, the key does not turn again; released and pressed, it does.
  FrameWithKeys({"R"});
  EXPECT_EQ(sandbox->WorldAngle(), -90.0f);
  FrameWithKeys({});
  FrameWithKeys({"R"});
  EXPECT_EQ(sandbox->WorldAngle(), -180.0f);
}

TEST_F(GameSceneTest, TheShippedSceneWiresTheFlockToItsInterface) {
  EXPECT_EQ(TextOf("Canvas/HUD/FlockPanel/Ninjas"), "00");
  Frames(3);
  Biped* b = SpawnWithPlayer({camera->DepthlessPosition().x, camera->DepthlessPosition().y, 0});
  ASSERT_NE(b, nullptr);
  Frames(3);
  EXPECT_EQ(TextOf("Canvas/HUD/FlockPanel/Ninjas"), "01");
  EXPECT_EQ(TextOf("Canvas/HUD/FlockPanel/Dead"), "0");
  EXPECT_FALSE(ActiveSelf("Canvas/HUD/Hint"));
  EXPECT_EQ(TextOf("Canvas/HUD/ScorePanel/Score"), "1") << "the starting chamber's point";
  b->Die();
  Frames(60);
  EXPECT_TRUE(ActiveSelf("MenuCanvas/ContinueMenu"));
  EXPECT_TRUE(ActiveSelf("MenuCanvas/ContinueMenu/Panel/Title"));
  EXPECT_FALSE(ActiveSelf("MenuCanvas/ContinueMenu/Panel/GameOverTitle"));
}

}  // namespace
