/*
 * Loads the input and camera scene with its real settings and feeds it scripted frames, to check
 * the whole path from device to Controller. The fixture hands one controller to both the scene's
 * Inputter and its camera, and writes the events it raises into a log of short words. Tests then
 * compare that log, or the camera's target angle, after each frame.
 */
#include <memory>
#include <string>
#include <vector>

#include "InputTestSupport.h"
#include "engine/core/Screen.h"
#include "engine/services/HouseAdService.h"
#include "game/camera/GameCamera.h"
#include "game/input/Controller.h"
#include "game/input/Inputter.h"
#include "game/services/AdManager.h"

using engine::Vector2;

namespace {

/// The game scene's input part as shipped: keyboard, pad and on-screen buttons
/// all reach the controller in the frame they are pressed.
class InputSceneTest : public inputtest::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    engine::Application::SetDataPath("");  // the real assets
    std::string error;
    // The base SetUp has already loaded the fixture settings, so they are read again now that the
    // data path has changed.
    ASSERT_TRUE(engine::Input::LoadSettings(error)) << error;
    engine::Screen::Set(1280, 720);
    // Installed before the scene loads, so the service is in place for the scene's components.
    engine::RewardedAdService::SetInstance(std::make_unique<engine::HouseAdService>());
    engine::SceneManager::LoadSceneNow("parts/input_camera");
    scene = engine::SceneManager::GetActiveScene();
    controller = std::make_shared<game::Controller>();
    controller->AllowMovement = true;
    listening += controller->OnJump.Add([this] { log.push_back("jump"); });
    listening += controller->OnRotate.Add([this](float d) {
      (void)d;
      log.push_back("rotate");
    });
    listening += controller->OnMove.Add([this](float d) {
      // Move is raised with 0 in idle frames too; leaving those out keeps the log to real
      // movement.
      if (d != 0) log.push_back(d > 0 ? "move+" : "move-");
    });
    scene->Find("Inputter")->GetComponent<game::Inputter>()->SetController(controller);
    camera = scene->Find("Main Camera")->GetComponent<game::GameCamera>();
    camera->SetAspects(nullptr, controller);
    // An idle frame first, so that a press in a test's first frame is a change from up to down.
    Frame();
  }
  void TearDown() override {
    engine::RewardedAdService::SetInstance(nullptr);
    InputTest::TearDown();
  }
  /// Pixels (origin bottom-left) of a reference-resolution point on a 1280x720
  /// screen.
  static engine::Input::FrameState TouchAt(Vector2 p, bool began) {
    engine::Input::FrameState s = Touching(p);
    // Touching has put in exactly one touch, so index 0 exists.
    s.touches[0].phase = began ? engine::TouchPhase::Began : engine::TouchPhase::Moved;
    return s;
  }
  std::shared_ptr<game::Controller> controller;
  game::GameCamera* camera = nullptr;
  std::vector<std::string> log;
  // Declared last and so destroyed first, which ends the subscriptions before the log their
  // lambdas write to goes away.
  engine::Connections listening;
};

TEST_F(InputSceneTest, EverySourceActsInTheFrameItIsPressed) {
  using List = std::vector<std::string>;
  struct Case {
    const char* what;
    engine::Input::FrameState first, held;
    List expected;  // after the first frame; holding adds only movement
  };
  // Takes a plain function pointer, so the lambdas passed in cannot capture anything.
  auto pad = [](void (*set)(engine::GamePadState&)) {
    engine::Input::FrameState s;
    s.pads[0].connected = true;
    set(s.pads[0]);
    return s;
  };
  const Case cases[] = {
      {"space", Keys({"Space"}), Keys({"Space"}), {"jump"}},
      {"W", Keys({"W"}), Keys({"W"}), {"jump"}},
      {"R", Keys({"R"}), Keys({"R"}), {"rotate"}},
      {"right arrow", Keys({"Right"}), Keys({"Right"}), {"move+"}},
      {"A key", Keys({"A"}), Keys({"A"}), {"move-"}},
      {"pad A",
       pad([](engine::GamePadState& p) { p.a = true; }),
       pad([](engine::GamePadState& p) { p.a = true; }),
       {"jump"}},
      {"pad B",
       pad([](engine::GamePadState& p) { p.b = true; }),
       pad([](engine::GamePadState& p) { p.b = true; }),
       {"rotate"}},
      {"d-pad left",
       pad([](engine::GamePadState& p) { p.dpadLeft = true; }),
       pad([](engine::GamePadState& p) { p.dpadLeft = true; }),
       {"move-"}},
      {"stick right",
       pad([](engine::GamePadState& p) {
         p.leftStickAxis = {0.8f, 0};
       }),
       pad([](engine::GamePadState& p) {
         p.leftStickAxis = {0.8f, 0};
       }),
       {"move+"}},
      {"on-screen jump", TouchAt({1180, 100}, true), TouchAt({1180, 100}, false), {"jump"}},
      {"on-screen turn", TouchAt({1020, 100}, true), TouchAt({1020, 100}, false), {"rotate"}},
      {"on-screen left", TouchAt({100, 100}, true), TouchAt({100, 100}, false), {"move-"}},
      {"on-screen right", TouchAt({260, 100}, true), TouchAt({260, 100}, false), {"move+"}},
  };
  for (const Case& c : cases) {
    log.clear();
    Frame(c.first);
    EXPECT_EQ(log, c.expected) << c.what;
    Frame(c.held);
    Frame();
    Frame();
    // A move is logged once in the first frame and once in the held one, giving 2; jump and rotate
    // fire on the press alone, giving 1. The two idle frames add nothing.
    EXPECT_EQ(static_cast<int>(log.size()), c.expected[0].starts_with("move") ? 2 : 1) << c.what;
  }
}

TEST_F(InputSceneTest, TheCameraTurnsOnTheRotateKey) {
  Frame(Keys({"R"}));
  // The target is set in the frame of the press, so it reads 90 after a single frame.
  EXPECT_EQ(camera->TargetAngle(), 90.0f);
  ASSERT_NE(game::AdManager::Instance(), nullptr);
}

}  // namespace
