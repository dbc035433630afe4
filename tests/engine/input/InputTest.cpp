/*
 * Drives the static Input class frame by frame with made-up states and reads back keys, mouse
 * buttons, touches and named controls. Every SetFrameState call is a new frame, and press and
 * release edges come from comparing it with the one before, so the number and order of calls
 * matter. Named buttons and axes come from settings/input.json under the data path, with an
 * input.json in the user's folder laid over it. LoadSettings reads them, so it must run again
 * after a file or path changes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

// A frame in which just these keys are held; mouse and touches keep their defaults.
Input::FrameState Keys(std::vector<std::string> held) {
  Input::FrameState s;
  s.keysHeld = std::move(held);
  return s;
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    Application::SetDataPath(std::string(QT_TEST_FIXTURES) + "/render");
    // One folder per test: ctest runs the tests of this file side by side.
    userDir = std::string(QT_BINARY_DIR) + "/input_test_data_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A user file left by an earlier run would override the shipped bindings, so the folder starts
    // out empty.
    std::filesystem::remove_all(userDir);
    std::filesystem::create_directories(userDir);
    Application::SetPersistentDataPath(userDir);
    std::string error;
    ASSERT_TRUE(Input::LoadSettings(error)) << error;
  }
  void TearDown() override {
    Input::Reset();
    Application::SetDataPath("");
    Application::SetPersistentDataPath("");
    std::string error;
    // Bindings are static as well, so they are loaded again once the paths no longer lead to this
    // test's folders.
    Input::LoadSettings(error);
  }
  std::string userDir;
};

}  // namespace

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
  struct Step {
    std::vector<std::string> held;
    bool key, down, up;
  };
  // Names match without regard to case ("space" is SDL's "Space").
  const Step steps[] = {
      {{}, false, false, false},        {{"Space"}, true, true, false},
      {{"Space"}, true, false, false},  {{"Space", "Escape"}, true, false, false},
      {{"Escape"}, false, false, true}, {{}, false, false, false},
      {{"Space"}, true, true, false},   {{}, false, false, true},
  };
  int frame = 0;
  for (const Step& s : steps) {
    Input::SetFrameState(Keys(s.held));
    EXPECT_EQ(Input::GetKey("space"), s.key) << "frame " << frame;
    EXPECT_EQ(Input::GetKeyDown("Space"), s.down) << "frame " << frame;
    EXPECT_EQ(Input::GetKeyUp("Space"), s.up) << "frame " << frame;
    ++frame;
  }
  // The last step held no keys, so this is a fresh press; the same state again is merely a hold.
  Input::SetFrameState(Keys({"Escape"}));
  EXPECT_TRUE(Input::GetKeyDown("Escape"));
  Input::SetFrameState(Keys({"Escape"}));
  EXPECT_FALSE(Input::GetKeyDown("Escape"));
}

TEST_F(InputTest, MouseButtonEdgesAndTouches) {
  Input::FrameState s;
  s.mouseButtons[0] = true;
  s.mouse = {10, 20};
  s.touches.push_back({0, {10, 20}, {}, TouchPhase::Began});
  Input::SetFrameState(s);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(10, 20));
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0) << "out of range reads as a blank touch";
  // The same state a second time: the button is still held, but its press edge is over.
  Input::SetFrameState(s);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  s.mouseButtons[0] = false;
  Input::SetFrameState(s);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // Indices outside the known buttons read as not held.
  EXPECT_FALSE(Input::GetMouseButton(-1));
  EXPECT_FALSE(Input::GetMouseButton(3));
}

TEST_F(InputTest, VirtualButtonsAndAxesFromSettings) {
  EXPECT_TRUE(Input::HasButton("Jump"));
  EXPECT_FALSE(Input::HasButton("Fly"));
  EXPECT_TRUE(Input::HasAxis("Horizontal"));
  struct Case {
    std::vector<std::string> held;
    float horizontal;
    bool jump;
  };
  // Keys on one side of an axis do not add up: A with Left is still -1. Opposite sides cancel out,
  // so Left with D gives 0.
  const Case cases[] = {
      {{}, 0, false},
      {{"Left"}, -1, false},
      {{"A", "Left"}, -1, false},
      {{"Right", "Up"}, 1, true},
      {{"Left", "D"}, 0, false},
      {{"Space"}, 0, true},
  };
  for (const Case& c : cases) {
    Input::SetFrameState(Keys(c.held));
    EXPECT_EQ(Input::GetAxis("Horizontal"), c.horizontal);
    EXPECT_EQ(Input::GetButton("Jump"), c.jump);
  }
  // Unknown names read as neutral values, so a caller who must tell them apart needs HasAxis or
  // HasButton.
  EXPECT_EQ(Input::GetAxis("Nope"), 0.0f);
  EXPECT_FALSE(Input::GetButton("Nope"));

  // A button's edge is the button's, not one key's: switching keys while held is no new press.
  Input::SetFrameState(Keys({"Space"}));
  Input::SetFrameState(Keys({"Space", "Up"}));
  // Space is released in this frame, but Up keeps Jump held, so neither edge appears. The release
  // comes only when the last of its keys goes up.
  Input::SetFrameState(Keys({"Up"}));
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  EXPECT_FALSE(Input::GetButtonUp("Jump"));
  Input::SetFrameState(Keys({}));
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
}

TEST_F(InputTest, UserFileOverridesByNameAndABrokenOneIsSkipped) {
  // The user's list replaces the shipped one for that name instead of adding to it, so Space no
  // longer jumps after the load.
  std::ofstream(userDir + "/input.json") << R"({"buttons": {"Jump": ["J"]}})";
  std::string error;
  ASSERT_TRUE(Input::LoadSettings(error));
  Input::SetFrameState(Keys({"Space"}));
  EXPECT_FALSE(Input::GetButton("Jump"));
  Input::SetFrameState(Keys({"J"}));
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_TRUE(Input::HasButton("Cancel")) << "names the user file leaves out stay";

  // An axis read under the same held keys follows new bindings (its last value is kept).
  Input::SetFrameState(Keys({"Left"}));
  EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
  std::ofstream(userDir + "/input.json")
      << R"({"axes": {"Horizontal": {"negative": ["Right"], "positive": ["Left"]}}})";
  ASSERT_TRUE(Input::LoadSettings(error));
  Input::SetFrameState(Keys({"Left"}));
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
  EXPECT_EQ(Input::GetAxis("Nope"), 0.0f) << "kept for its own name only";

  std::ofstream(userDir + "/input.json") << R"({"buttons": {"Jump": ["NoSuchKey"]}})";
  // Has to exist before the load, or the message would be missed.
  LogCapture log;
  // A broken user file is only logged and the load still succeeds, while a broken shipped file
  // makes it fail, as the next test shows.
  ASSERT_TRUE(Input::LoadSettings(error));
  EXPECT_TRUE(log.Contains("unknown key name \"NoSuchKey\""));
  Input::SetFrameState(Keys({"Space"}));
  EXPECT_TRUE(Input::GetButton("Jump")) << "the shipped binding stays";
}

TEST_F(InputTest, MalformedShippedSettingsAreAnErrorNamingTheField) {
  // Stands in for the shipped data, apart from the fixture folder, so its settings file can be
  // rewritten for each case.
  std::string dir = std::string(QT_BINARY_DIR) + "/input_test_assets";
  std::filesystem::create_directories(dir + "/settings");
  struct Case {
    const char* text;
    // Part of the expected error, with the field given as a dotted path such as axes.H.sideways.
    // The last text is cut off and cannot be parsed, so there is no field to name and only the
    // file is expected.
    const char* says;
  };
  const Case cases[] = {
      {R"({"buttons": {"Jump": "Space"}})", "buttons.Jump: expected a list"},
      {R"({"axes": {"H": {"negative": ["Left"], "sideways": []}}})",
       "axes.H.sideways: unknown field"},
      {R"({"buttons": {"Jump": ["Spacebar"]}})", "unknown key name \"Spacebar\""},
      {R"({"keys": {}})", "keys: unknown field"},
      {R"([1, 2)", "settings/input.json"},
  };
  Application::SetDataPath(dir);
  for (const Case& c : cases) {
    // Opening the stream empties the file, so nothing of the previous case remains, and it is
    // closed again before LoadSettings reads it.
    std::ofstream(dir + "/settings/input.json") << c.text;
    std::string error;
    EXPECT_FALSE(Input::LoadSettings(error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find("settings/input.json"), std::string::npos) << error;
  }
}
