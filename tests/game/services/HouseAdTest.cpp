/*
 * Plays the built-in house ad through the real ad manager and the engine's frame loop, from its
 * settings file to the reward and the closing of the card. SetUp installs the service and a
 * private data folder; a test writes its settings there, calls Start and then moves time on with
 * Frames, at 0.05 seconds a frame. What happened is read from the log, the service's state and a
 * watcher component that reports the touches left for the game. Settings have to be written before
 * the ad that should use them loads.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Registry.h"
#include "engine/services/HouseAdService.h"
#include "game/services/AdManager.h"
#include "tests/support/WorldReset.h"

using engine::HouseAdService;
using game::AdManager;

namespace {

/// Records how many touches the game's frame steps see.
class TouchWatcher : public engine::Component {
  QT_COMPONENT(TouchWatcher, engine::Component)
 public:
  int seen = 0;
  // Keeps the count of the latest frame, not a total, so a check speaks about the frame just run.
  void Update() override { seen = engine::Input::touchCount(); }
};
QT_TEST_COMPONENT(TouchWatcher)

class HouseAdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DropWorld();
    // One folder per test: ctest runs tests side by side.
    dataDir = std::filesystem::path(QT_BINARY_DIR) / "house_ad_test_data" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    engine::Application::SetPersistentDataPath(dataDir.string());
    engine::RewardedAdService::SetInstance(std::make_unique<HouseAdService>());
    // With the kind set to resume, an earned reward writes the log line that the tests count.
    AdManager::WHAT_REWARD = AdManager::REWARD_RESUME;
  }
  void TearDown() override {
    // The scene with its ad manager goes before the service it uses, and the folder goes last.
    engine::SceneManager::UnloadAll();
    engine::Lifecycle::ResetAll();
    engine::Input::Reset();
    engine::RewardedAdService::SetInstance(nullptr);
    engine::Application::SetPersistentDataPath("");
    AdManager::WHAT_REWARD = 0;
    std::filesystem::remove_all(dataDir);
  }
  // The temporary stream closes at the end of the statement, so the file is complete on return. A
  // second call replaces the earlier settings.
  void Settings(const std::string& json) { std::ofstream(dataDir / "ads.json") << json; }
  void Start() {
    scene = engine::SceneManager::CreateEmptyScene("game");
    // The manager is only added here; its first ad is requested once a frame runs.
    ads = scene->CreateGameObject("Ads")->AddComponent<AdManager>();
    watcher = scene->CreateGameObject("Watcher")->AddComponent<TouchWatcher>();
  }
  HouseAdService& House() {
    // Valid while the service installed by SetUp is in place.
    return static_cast<HouseAdService&>(engine::RewardedAdService::Instance());
  }
  void Frames(int n, const engine::Input::FrameState& input = {}) {
    for (int i = 0; i < n; ++i) {
      // The state is set anew before each frame. With the default argument nothing is held, so
      // plain Frames calls also release whatever was pressed before. Twenty frames make one
      // second.
      engine::Input::SetFrameState(input);
      engine::Engine::instance().RunFrame(0.05f);
    }
  }
  static engine::Input::FrameState TouchAt(engine::Vector2 p, engine::TouchPhase phase) {
    engine::Input::FrameState s;
    engine::Touch t;
    t.position = p;
    t.phase = phase;
    s.touches.push_back(t);
    return s;
  }
  void TapClose() {
    engine::Vector2 c = HouseAdService::CloseButtonRect().center();
    // Touches the middle of the close button for two frames, then lets go in the third, so a tap
    // moves time on by 0.15 seconds.
    Frames(1, TouchAt(c, engine::TouchPhase::Began));
    Frames(1, TouchAt(c, engine::TouchPhase::Stationary));
    Frames(1);
  }

  std::filesystem::path dataDir;
  engine::Scene* scene = nullptr;
  AdManager* ads = nullptr;
  TouchWatcher* watcher = nullptr;
};

TEST_F(HouseAdTest, TheShippedSettingsAndTheirOverride) {
  HouseAdService::Settings s = HouseAdService::ReadSettings();
  EXPECT_EQ(s.adUnitId, "house-rewarded-1");
  EXPECT_FALSE(s.failToLoad);
  EXPECT_FALSE(s.failToShow);
  EXPECT_EQ(s.durationSec, 3.0f);
  // Names three fields and leaves the others out. The two valid ones take effect, while the number
  // given for adUnitId is reported and the shipped text stays.
  Settings(R"({"failToShow": true, "durationSec": 1.5, "adUnitId": 5})");
  engine::LogCapture log;
  s = HouseAdService::ReadSettings();
  EXPECT_TRUE(s.failToShow);
  EXPECT_EQ(s.durationSec, 1.5f);
  EXPECT_EQ(s.adUnitId, "house-rewarded-1") << "a field of the wrong type is skipped";
  EXPECT_TRUE(log.Contains("adUnitId"));
  Settings("not json");
  // A file that cannot be parsed falls back to the shipped 3 seconds; the 1.5 read earlier does
  // not linger.
  EXPECT_EQ(HouseAdService::ReadSettings().durationSec, 3.0f);
}

// Settings are read at every ad load: each problem of a file is one log line for the run, and
// a value the card cannot sensibly show (a video of 10^9 seconds, a negative one) keeps the
// shipped value.
TEST_F(HouseAdTest, BadSettingsAreReportedOnceAndKeepTheShippedValues) {
  struct Case {
    const char* json;
    const char* says;
  } cases[] = {
      {R"({"durationSec": 1e9})", "durationSec: expected seconds from 0 to 120"},
      {R"({"durationSec": -2})", "durationSec: expected seconds from 0 to 120"},
      {R"({"durationSec": "3"})", "durationSec: expected seconds"},
      {R"({"loadDelaySec": 1e300})", "loadDelaySec: expected seconds from 0 to 30"},
      {R"({"failToLoad": 1})", "failToLoad: expected true or false"},
      {R"({"durationsec": 1})", "durationsec: unknown field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Settings(c.json);
    engine::LogCapture log;
    HouseAdService::Settings s;
    // Three reads of the same file must give one log line. The last row differs from a real field
    // only in the case of a letter and counts as unknown, so names are matched exactly.
    for (int i = 0; i < 3; ++i) s = HouseAdService::ReadSettings();
    EXPECT_EQ(log.Count(c.says), 1u);
    EXPECT_EQ(s.durationSec, 3.0f);
    EXPECT_EQ(s.loadDelaySec, 0.25f);
    EXPECT_FALSE(s.failToLoad);
  }
}

TEST_F(HouseAdTest, WatchEarnCloseAndReload) {
  engine::LogCapture log;
  Start();
  // Two frames are 0.10 seconds, short of the shipped load delay of 0.25. The six after them bring
  // the total to 0.40, past it.
  Frames(2);
  EXPECT_FALSE(log.Contains("HandleRewardedAdLoaded event received")) << "loading takes a moment";
  Frames(6);
  EXPECT_EQ(log.Count("HandleRewardedAdLoaded event received"), 1u);

  engine::Time::SetTimeScale(0);  // the continue menu pauses the game; the ad runs on
  ads->playAd();
  Frames(1);
  EXPECT_TRUE(log.Contains("HandleRewardedAdOpening event received"));
  EXPECT_TRUE(House().showing());
  // One frame into the 3 seconds the display still says 3. After 20 more, about 1.95 seconds are
  // left and it says 2.
  EXPECT_EQ(House().secondsLeft(), 3);
  Frames(20);
  EXPECT_EQ(House().secondsLeft(), 2);
  EXPECT_FALSE(log.Contains("MYTAG Ad Finished : REWARD_RESUME "));
  // Brings the card to 62 frames, or 3.1 seconds, just past the end of the video.
  Frames(41);
  EXPECT_EQ(log.Count("MYTAG Ad Finished : REWARD_RESUME "), 1u);
  EXPECT_TRUE(House().showing()) << "open until the player closes it";

  // A touch elsewhere on the card does nothing and never reaches the game.
  Frames(1, TouchAt({640, 360}, engine::TouchPhase::Began));
  EXPECT_EQ(watcher->seen, 0);
  EXPECT_TRUE(House().showing());
  // Lets the touch go, so that the tap on the button starts as a new one.
  Frames(1);

  TapClose();
  EXPECT_FALSE(House().showing());
  EXPECT_EQ(watcher->seen, 0) << "the closing tap is not passed on while it is held";
  // Half a second covers the 0.25 second delay of the ad requested on closing. The reward count
  // must stay at 1, as closing earns nothing more.
  Frames(10);
  EXPECT_EQ(log.Count("HandleRewardedAdLoaded event received"), 2u) << "the next ad is ready";
  EXPECT_EQ(log.Count("MYTAG Ad Finished : REWARD_RESUME "), 1u);
  engine::Time::SetTimeScale(1);

  Frames(1, TouchAt({640, 360}, engine::TouchPhase::Began));
  EXPECT_EQ(watcher->seen, 1) << "touches reach the game again";
}

TEST_F(HouseAdTest, TheCloseButtonOnlyAppearsOnceTheRewardIsEarned) {
  engine::LogCapture log;
  Settings(R"({"durationSec": 1})");
  Start();
  Frames(10);
  ads->playAd();
  Frames(5);
  // Comes about 0.25 seconds into a 1 second video, so the tap lands where the button will be and
  // must do nothing. Twenty further frames carry the card past the end, and the same tap then
  // closes it.
  TapClose();
  EXPECT_TRUE(House().showing());
  Frames(20);
  TapClose();
  EXPECT_FALSE(House().showing());
  EXPECT_EQ(log.Count("MYTAG Ad Finished : REWARD_RESUME "), 1u);
}

TEST_F(HouseAdTest, KeysAndPadButtonsCloseTheCardAndNeverReachTheGame) {
  struct Case {
    const char* what;
    engine::Input::FrameState press;
  };
  engine::Input::FrameState enter, pad;
  enter.keysHeld = {"Return"};
  pad.pads[0].connected = true;
  pad.pads[0].a = true;
  const Case cases[] = {{"Enter", enter}, {"the pad's A", pad}};
  for (const Case& c : cases) {
    // Sets up the fixture afresh for each row and takes it down at the end of it. The test
    // framework runs both once more around the whole test, so they have to bear being repeated.
    SetUp();
    Settings(R"({"durationSec": 1})");
    Start();
    Frames(10);
    // The press that asked for the video is still held when the reward comes: it does not
    // close the card by itself.
    ads->playAd();
    // Thirty frames are 1.5 seconds, so the 1 second video ends while the press is still held from
    // its first frame.
    Frames(30, c.press);
    EXPECT_TRUE(House().showing()) << c.what;
    EXPECT_FALSE(engine::Input::GetKey("Return")) << "the game sees no key while the card shows";
    // One frame without input is the release that turns the next press into a new one, and that
    // press closes the card.
    Frames(1);
    Frames(1, c.press);
    EXPECT_FALSE(House().showing()) << c.what;
    // Still held after closing: stripped until let go, so the menu below gets no press.
    Frames(2, c.press);
    EXPECT_FALSE(engine::Input::GetKey("Return")) << c.what;
    EXPECT_FALSE(engine::Input::GetGamePad(0).a) << c.what;
    Frames(2);
    Frames(1, c.press);
    // A row presses either the key or the pad button, so one of the two is enough.
    EXPECT_TRUE(engine::Input::GetKey("Return") || engine::Input::GetGamePad(0).a)
        << c.what << ": presses reach the game again";
    TearDown();
  }
}

TEST_F(HouseAdTest, FailingSettings) {
  struct Case {
    const char* settings;
    bool loaded;
    const char* failureLine;
  };
  // `loaded` tells whether the loaded event should come. With failToShow the ad loads normally and
  // fails only when played, so that row expects both the event and the failure line.
  const Case cases[] = {
      {R"({"failToLoad": true})", false, nullptr},
      {R"({"adUnitId": ""})", false, nullptr},
      {R"({"failToShow": true})", true,
       "HandleRewardedAdFailedToShow event received with message: House ad could not be shown"},
  };
  for (const Case& c : cases) {
    SetUp();
    Settings(c.settings);
    engine::LogCapture log;
    Start();
    Frames(10);
    EXPECT_EQ(log.Contains("HandleRewardedAdLoaded event received"), c.loaded) << c.settings;
    ads->playAd();
    // Five seconds is longer than the shipped 3 second video, so a card that had opened would have
    // paid its reward by now.
    Frames(100);
    EXPECT_FALSE(House().showing()) << c.settings;
    EXPECT_FALSE(log.Contains("MYTAG Ad Finished")) << c.settings;
    if (c.failureLine) {
      EXPECT_TRUE(log.Contains(c.failureLine)) << c.settings;
    }
    TearDown();
  }
}

TEST_F(HouseAdTest, PlayingWhileStillLoadingShowsNothing) {
  engine::LogCapture log;
  Start();
  Frames(1);
  // Only 0.05 seconds of the 0.25 second delay have passed, so the manager replaces the ad and a
  // new load begins. The dropped ad must not report, which leaves one loaded event in the log
  // after the long wait.
  ads->playAd();
  Frames(2);
  EXPECT_FALSE(House().showing());
  Frames(100);
  EXPECT_FALSE(log.Contains("MYTAG Ad Finished"));
  EXPECT_EQ(log.Count("HandleRewardedAdLoaded event received"), 1u) << "the fresh ad loads";
}

}  // namespace
