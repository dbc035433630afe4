/*
 * Checks how a `UIButtonPress` turns pointer events into calls repeated each frame, and how those
 * calls reach the player's controller. The first tests call the pointer handlers directly and
 * record the order of the resulting callbacks in `calls`. The last one builds the full chain from
 * a finger on the screen through `EventSystem`, `UIButtonPress`, `UIInput` and `Inputter` to a
 * jump. That chain depends on the order in which its objects are created.
 */
#include <string>
#include <vector>

#include "GameUiTestSupport.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "game/input/Controller.h"
#include "game/input/Inputter.h"
#include "game/input/UIInput.h"
#include "game/input/XboxInput.h"
#include "game/ui/UIButtonPress.h"

using engine::Color;
using engine::PointerEventData;
using game::UIButtonPress;

namespace {

class UIButtonPressTest : public gameui::GameUiTest {
 protected:
  // Both listeners write to the shared `calls` list, so a test sees the order across the two
  // events as well as the number of calls. The connections are collected in `listening`, since the
  // lambdas refer to the fixture.
  UIButtonPress* MakeButton(bool withGraphic) {
    engine::GameObject* go = Element("Button");
    if (withGraphic) go->AddComponent<engine::Image>();
    auto* b = go->AddComponent<UIButtonPress>();
    listening += b->onPressed().AddListener([this] { calls.push_back("pressed"); });
    listening += b->onHover().AddListener([this] { calls.push_back("hover"); });
    return b;
  }
  std::vector<std::string> calls;
  engine::Connections listening;
};

TEST_F(UIButtonPressTest, PressAndHoverSequences) {
  using List = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<char> events;  // e enter, d down, u up, x exit
    // The callbacks expected in one frame, in order: the press comes before the hover. An empty
    // list means that the button stays silent.
    List perFrame;
    bool tinted;
  };
  // A press counts only while the pointer is over the button. Moving off silences it without
  // ending the hold, so coming back resumes the press with no new down event. The tint follows the
  // hover alone.
  const Case cases[] = {
      {"held under the pointer", {'e', 'd'}, {"pressed", "hover"}, true},
      {"hovered only", {'e'}, {"hover"}, true},
      {"held then moved off", {'e', 'd', 'x'}, {}, false},
      {"held, off and back", {'e', 'd', 'x', 'e'}, {"pressed", "hover"}, true},
      {"released under the pointer", {'e', 'd', 'u'}, {"hover"}, true},
      {"left", {'e', 'x'}, {}, false},
  };
  for (const Case& c : cases) {
    SetUp();
    calls.clear();
    UIButtonPress* b = MakeButton(true);
    auto* image = b->GetComponent<engine::Image>();
    PointerEventData e;
    for (char ev : c.events) {
      if (ev == 'e') b->OnPointerEnter(e);
      if (ev == 'd') b->OnPointerDown(e);
      if (ev == 'u') b->OnPointerUp(e);
      if (ev == 'x') b->OnPointerExit(e);
    }
    Frame();
    Frame();
    List expected;
    // The list is repeated for two frames, because a held button reports in each frame and not
    // just on the change. Held under the pointer, that gives pressed, hover, pressed, hover.
    for (int f = 0; f < 2; ++f)
      expected.insert(expected.end(), c.perFrame.begin(), c.perFrame.end());
    EXPECT_EQ(calls, expected) << c.what;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    EXPECT_EQ(image->color() == pressedColor, c.tinted) << c.what;
    TearDown();
  }
}

// The image is optional: without one there is nothing to tint, but the state and both events have
// to work the same.
TEST_F(UIButtonPressTest, WithoutAGraphicItStillTracksAndRuns) {
  UIButtonPress* b = MakeButton(false);
  PointerEventData e;
  b->OnPointerEnter(e);
  b->OnPointerDown(e);
  Frame();
  EXPECT_TRUE(b->pressed());
  EXPECT_TRUE(b->hovering());
  EXPECT_EQ(calls, (std::vector<std::string>{"pressed", "hover"}));
}

TEST_F(UIButtonPressTest, AHeldOnScreenButtonReachesTheReaderInTheSameFrame) {
  // The scene's order: the event system, then the canvas with the on-screen controls, then the
  // reader, so each frame step sees what the one before it wrote in the same frame.
  scene->CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
  engine::GameObject* canvas = Element("Canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::GameObject* jump = Element("Jump", canvas);
  // The button is centred on the canvas, so the finger at (640, 360) touches it.
  Place(jump, {0, 0}, {200, 200});
  jump->AddComponent<engine::Image>();
  auto* press = jump->AddComponent<UIButtonPress>();
  engine::GameObject* state = scene->CreateGameObject("UIInput");
  state->AddComponent<game::UIInput>();
  // The argument 1 has to mean the same button as `UIInput::Button::B` in the cascade below, or
  // the touch never reaches the jump.
  press->onPressed().AddPersistentListener(state, "UIInput.InputPress", engine::UIArg::Int(1));
  scene->CreateGameObject("Pad")->AddComponent<game::XboxInput>();
  auto* inputter = scene->CreateGameObject("Inputter")->AddComponent<game::Inputter>();
  game::Inputter::ButtonCascade cascade;
  cascade.pcName = "Jump";
  cascade.uIButton = game::UIInput::Button::B;
  cascade.xboxButton = game::XboxInput::Button::A;
  // `ButtonDown` reacts to the start of a press only. The on-screen button reports in every held
  // frame, so this is what keeps one touch from jumping repeatedly.
  cascade.downType = game::Inputter::ButtonCascade::DownType::ButtonDown;
  inputter->buttonSets().push_back({"touch", {cascade}});
  auto controller = std::make_shared<game::Controller>();
  controller->AllowMovement = true;
  int jumps = 0;
  engine::Connection jumping = controller->OnJump.Add([&jumps] { ++jumps; });
  inputter->SetController(controller);

  Frame();
  Finger({640, 360}, true);
  EXPECT_EQ(jumps, 1) << "the touch's own frame";
  Finger({640, 360}, true);
  Finger({640, 360}, true);
  EXPECT_EQ(jumps, 1);
  // One frame without the finger ends the press, which makes the next touch a new one and brings
  // the count to 2.
  Finger({640, 360}, false);
  Finger({640, 360}, true);
  EXPECT_EQ(jumps, 2);
}

}  // namespace
