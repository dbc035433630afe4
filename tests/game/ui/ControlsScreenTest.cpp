// Rebinding keys and gamepad buttons: what the bindings become, the player's own settings file,
// the capture on the real controls screen, and the game's input reader following the pad.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/ui/EventSystem.h"
#include "game/input/Controller.h"
#include "game/input/Inputter.h"
#include "game/ui/UIControlsScreen.h"
#include "tests/game/FlowTestSupport.h"

using game::UIControlsScreen;

namespace {

// Drives rebinding at three levels: the static calls of UIControlsScreen, the live screen inside
// the title menu, and the Inputter component that reads the pad. Results are read back as display
// text, from labels, from the player's settings file or from the reader's button sets. The
// bindings live in the engine's input, outside any one fixture, so both set-up and teardown load
// the settings again. Input for the screen is fed as a whole frame state followed by a frame.
class ControlsScreenTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    std::string error;
    ASSERT_TRUE(engine::Input::LoadSettings(error)) << error;
  }
  // The reload comes after the base teardown, so it sees the files as that teardown leaves them
  // and bindings changed by this test do not stay in the engine's input. The error is dropped
  // because nothing here depends on it.
  void TearDown() override {
    FlowTest::TearDown();
    std::string error;
    engine::Input::LoadSettings(error);
  }
  // A file that cannot be opened gives an empty string, because the stream iterator is then at its
  // end from the start.
  std::string UserFile() const {
    std::ifstream in(engine::Input::UserSettingsPath());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs one frame with exactly these keys held. The state is built anew each time, so a key
  // missing from the list counts as released and an empty list lets go of everything.
  void Keys(std::vector<std::string> keys) {
    engine::Input::FrameState s;
    s.keysHeld = std::move(keys);
    engine::Input::SetFrameState(s);
    Frame();
  }
};

TEST_F(ControlsScreenTest, AKeyTakenFromAnotherActionLeavesItTheReplacedKey) {
  struct Case {
    const char* what;
    const char* action;
    const char* key;
    // A new binding replaces the whole list: Jump goes from "Space, Up, W" to just "J".
    const char* wantAction;  // the keys of the action afterwards
    const char* other;       // another action ...
    const char* wantOther;   // ... and its keys afterwards
  };
  const Case cases[] = {
      {"a free key", "Jump", "J", "J", "Rotate", "R, Return, Left Shift"},
      {"taken from a list that keeps others", "Jump", "R", "R", "Rotate", "Return, Left Shift"},
      {"one side of an axis, the other stays", "MoveLeft", "H", "H", "MoveRight", "Right, D"},
      {"the last key of an action: handed the old one", "MoveLeft", "Right", "Right", "MoveRight",
       "D"},
  };
  for (const Case& c : cases) {
    // The test framework has already run SetUp once; the extra pair per row puts the shipped
    // bindings back, so no row sees the keys another row moved.
    SetUp();
    std::string message;
    ASSERT_TRUE(UIControlsScreen::BindKey(c.action, c.key, message)) << c.what << ": " << message;
    EXPECT_EQ(UIControlsScreen::KeysText(c.action), c.wantAction) << c.what;
    EXPECT_EQ(UIControlsScreen::KeysText(c.other), c.wantOther) << c.what;
    TearDown();
  }
  // Both keys of walking right taken one after the other: the second hands over the old key.
  SetUp();
  std::string message;
  ASSERT_TRUE(UIControlsScreen::BindKey("MoveLeft", "Right", message));
  // MoveLeft has taken Right, so D is the only key MoveRight has left. Jump takes that too, and
  // MoveRight is handed Space, the first of the keys Jump gives up.
  ASSERT_TRUE(UIControlsScreen::BindKey("Jump", "D", message));
  EXPECT_EQ(UIControlsScreen::KeysText("MoveRight"), "Space");
  EXPECT_EQ(message, "Jump: D. Walk right takes Space.");
}

TEST_F(ControlsScreenTest, ReservedKeysAreRefusedAndNothingIsWritten) {
  std::string message;
  EXPECT_FALSE(UIControlsScreen::BindKey("Jump", "F11", message));
  EXPECT_EQ(message, "F11 is kept for the game itself; choose another key.");
  // The refusal has to come before any storing, since even an unchanged settings file would fail
  // this check.
  EXPECT_FALSE(std::filesystem::exists(engine::Input::UserSettingsPath()));
  EXPECT_EQ(UIControlsScreen::KeysText("Jump"), "Space, Up, W");
}

TEST_F(ControlsScreenTest, PadButtonsSwapAndResetRestoresTheShippedBindings) {
  std::string message;
  EXPECT_EQ(UIControlsScreen::PadText("Jump"), "A");
  // B belongs to Rotate at this point, so Rotate receives the A that Jump gives up and neither
  // action is left without a button.
  ASSERT_TRUE(UIControlsScreen::BindPad("Jump", "B", message));
  EXPECT_EQ(UIControlsScreen::PadText("Jump"), "B");
  EXPECT_EQ(UIControlsScreen::PadText("Rotate"), "A") << "swapped";
  ASSERT_TRUE(UIControlsScreen::BindKey("Jump", "J", message));
  // The player's file holds just what changed, in the shipped names.
  std::string file = UserFile();
  // The searched text includes the line break and six spaces of indent, so it depends on the
  // layout of the written JSON as well as on the key.
  EXPECT_NE(file.find("\"Jump\": [\n      \"J\""), std::string::npos) << file;
  EXPECT_EQ(file.find("Fire"), std::string::npos);
  // A restart reads it back.
  RestartProgram();
  std::string error;
  ASSERT_TRUE(engine::Input::LoadSettings(error));
  EXPECT_EQ(UIControlsScreen::KeysText("Jump"), "J");
  EXPECT_EQ(UIControlsScreen::PadText("Jump"), "B");

  LoadMenu();
  Frame();
  Find("Canvas/Controls")->SetActive(true);
  Frame();
  Press("Canvas/Controls/Window/Reset");
  EXPECT_EQ(UIControlsScreen::KeysText("Jump"), "Space, Up, W");
  EXPECT_EQ(UIControlsScreen::PadText("Jump"), "A");
  EXPECT_EQ(UIControlsScreen::PadText("Rotate"), "B");
  EXPECT_EQ(TextOf("Canvas/Controls/Window/JumpKeys/Label"), "Space, Up, W");
}

TEST_F(ControlsScreenTest, ABrokenFileOfThePlayersIsKeptAside) {
  {
    // The inner block closes the stream, which puts the text on disk before BindKey reads the
    // file.
    std::ofstream out(engine::Input::UserSettingsPath());
    out << "{ not json";
  }
  std::string message;
  ASSERT_TRUE(UIControlsScreen::BindKey("Jump", "J", message)) << message;
  EXPECT_TRUE(std::filesystem::exists(engine::Input::UserSettingsPath() + ".broken"));
  EXPECT_EQ(UIControlsScreen::KeysText("Jump"), "J");
}

TEST_F(ControlsScreenTest, TheScreenWaitsForTheNextKeyAndEscapeKeepsTheOldOne) {
  LoadMenu();
  Frame();
  Find("Canvas/Controls")->SetActive(true);
  Frame();
  auto* screen = Find("Canvas/Controls")->GetComponent<UIControlsScreen>();
  engine::EventSystem* es = engine::EventSystem::current();

  // Enter chooses the Jump binding; that same Enter is not the new key.
  Keys({"Return"});
  ASSERT_EQ(es->currentSelectedGameObject()->name(), "JumpKeys");
  EXPECT_EQ(screen->capturing(), "Jump");
  EXPECT_TRUE(es->navigationBlocked());
  EXPECT_EQ(TextOf("Canvas/Controls/Window/JumpKeys/Label"), "...");
  // Return stays down for a second frame and is then let go. The capture must outlast both frames,
  // so that the Escape after them is what ends it.
  Keys({"Return"});
  Keys({});
  Keys({"Escape"});
  EXPECT_EQ(screen->capturing(), "");
  EXPECT_EQ(UIControlsScreen::KeysText("Jump"), "Space, Up, W");
  EXPECT_TRUE(Find("Canvas/Controls")->activeSelf()) << "the Escape did not close the screen";
  Keys({});
  EXPECT_FALSE(es->navigationBlocked());

  // The pad: a button already held when the capture starts (the A that chose the binding)
  // does not count; the next one pressed binds.
  engine::Input::FrameState s;
  // This state is a local copy: a change to it reaches the engine only with the next
  // SetFrameState.
  s.pads[0].connected = true;
  s.pads[0].a = true;
  engine::Input::SetFrameState(s);
  Frame();
  // Started directly while A is down. Two frames pass with A still held and the capture stays
  // open; A is then released, and Y binds.
  screen->RebindPad("Rotate");
  Frame();
  Frame();
  EXPECT_EQ(screen->capturing(), "Rotate");
  s.pads[0].a = false;
  engine::Input::SetFrameState(s);
  Frame();
  s.pads[0].y = true;
  engine::Input::SetFrameState(s);
  Frame();
  EXPECT_EQ(UIControlsScreen::PadText("Rotate"), "Y");
  EXPECT_EQ(TextOf("Canvas/Controls/Window/RotatePad/Label"), "Y");
}

TEST_F(ControlsScreenTest, TheGamesInputReaderFollowsTheReboundPad) {
  engine::GameObject* go = engine::SceneManager::CreateEmptyScene("input")->CreateGameObject("In");
  auto* inputter = go->AddComponent<game::Inputter>();
  game::Inputter::ButtonSet set;
  game::Inputter::ButtonCascade jump;
  jump.pcName = "Jump";
  jump.xboxButton = game::XboxInput::Button::A;
  // The cascade is copied into the set and the set into the component, so the checks below read
  // the component's own copy and not these locals.
  set.cascades.push_back(jump);
  inputter->buttonSets().push_back(set);
  inputter->SetController(std::make_shared<game::Controller>());
  Frame();
  std::string message;
  ASSERT_TRUE(UIControlsScreen::BindPad("Jump", "X", message));
  // The reader is checked after a frame, not straight after BindPad, as its update is what carries
  // the new button into the cascade.
  Frame();
  EXPECT_EQ(inputter->buttonSets()[0].cascades[0].xboxButton, game::XboxInput::Button::X);
  std::string error;
  ASSERT_TRUE(engine::InputBindings::Reset({"Jump"}, {}, error));
  Frame();
  EXPECT_EQ(inputter->buttonSets()[0].cascades[0].xboxButton, game::XboxInput::Button::A);
}

}  // namespace
