/*
 * Checks how XboxInput turns raw pad state into buttons, axes, directions and vibration strengths.
 * Most tests build a FrameState, hand it to Frame as the input of one frame and then read the
 * static getters, so every such read depends on the Frame calls before it. Tests of single fields
 * pass a GamePadState straight to GetButtonState instead, which needs no frame. The instance kept
 * in pad carries the vibration requests and is the one the singleton test expects to survive.
 */
#include "InputTestSupport.h"
#include "game/input/XboxInput.h"

using engine::Vector2;
using game::XboxInput;
using Button = XboxInput::Button;

namespace {

class XboxInputTest : public inputtest::InputTest {
 protected:
  // The base set-up runs before the instance is made. TheFirstInstanceWinsAndSurvivesSceneLoads
  // relies on this instance being older than the one it adds.
  void SetUp() override {
    InputTest::SetUp();
    pad = Make<XboxInput>("pad");
  }
  // Builds one frame's input in which only the pad at index is connected. A null set leaves that
  // pad at its defaults, which the tests use as "connected, nothing pressed". Since set is a plain
  // function pointer, the lambdas passed here cannot capture anything.
  static engine::Input::FrameState Pad(int index, void (*set)(engine::GamePadState&)) {
    engine::Input::FrameState s;
    s.pads[index].connected = true;
    if (set) set(s.pads[index]);
    return s;
  }
  XboxInput* pad = nullptr;
};

TEST_F(XboxInputTest, TriggersCountAsButtonsOnlyAboveTheDeadSpace) {
  // 0.1215 must read as released and 0.1216 as held, so the two middle values pin the threshold to
  // within 0.0001.
  const float values[] = {0.0f, 0.1215f, 0.1216f, 1.0f};
  const bool held[] = {false, false, true, true};
  for (size_t i = 0; i < std::size(values); ++i) {
    engine::GamePadState s;
    s.leftTrigger = s.rightTrigger = values[i];
    EXPECT_EQ(XboxInput::GetButtonState(s, 0, Button::LeftTrigger), held[i]) << values[i];
    EXPECT_EQ(XboxInput::GetButtonState(s, 0, Button::RightTrigger), held[i]) << values[i];
  }
  // As axes they have no dead space.
  engine::Input::FrameState f = Pad(0, [](engine::GamePadState& p) { p.rightTrigger = 0.1f; });
  // 0.1 lies below the button threshold, so the same frame must give 0.1 as an axis and false as a
  // button.
  Frame(f);
  EXPECT_FLOAT_EQ(XboxInput::GetAxis(0, XboxInput::Axis::RightTrigger), 0.1f);
  EXPECT_FALSE(XboxInput::GetButton(0, Button::RightTrigger));
}

TEST_F(XboxInputTest, EveryButtonReadsItsOwnField) {
  struct Case {
    Button button;
    void (*set)(engine::GamePadState&);
  };
  const Case cases[] = {
      {Button::Guide, [](engine::GamePadState& p) { p.guide = true; }},
      {Button::Start, [](engine::GamePadState& p) { p.start = true; }},
      {Button::Back, [](engine::GamePadState& p) { p.back = true; }},
      {Button::A, [](engine::GamePadState& p) { p.a = true; }},
      {Button::B, [](engine::GamePadState& p) { p.b = true; }},
      {Button::X, [](engine::GamePadState& p) { p.x = true; }},
      {Button::Y, [](engine::GamePadState& p) { p.y = true; }},
      {Button::LB, [](engine::GamePadState& p) { p.leftShoulder = true; }},
      {Button::RB, [](engine::GamePadState& p) { p.rightShoulder = true; }},
      {Button::LeftStick, [](engine::GamePadState& p) { p.leftStick = true; }},
      {Button::RightStick, [](engine::GamePadState& p) { p.rightStick = true; }},
      {Button::DpadUp, [](engine::GamePadState& p) { p.dpadUp = true; }},
      {Button::DpadDown, [](engine::GamePadState& p) { p.dpadDown = true; }},
      {Button::DpadLeft, [](engine::GamePadState& p) { p.dpadLeft = true; }},
      {Button::DpadRight, [](engine::GamePadState& p) { p.dpadRight = true; }},
  };
  // Each state sets one field and is then read through all 15 listed buttons, 225 checks in total.
  // This catches two buttons swapped as well as one field answering for two buttons.
  for (const Case& c : cases) {
    engine::GamePadState s;
    c.set(s);
    for (const Case& other : cases)
      EXPECT_EQ(XboxInput::GetButtonState(s, 0, other.button), other.button == c.button)
          << static_cast<int>(c.button) << " vs " << static_cast<int>(other.button);
  }
  // A value outside the enumeration must read as not held.
  EXPECT_FALSE(XboxInput::GetButtonState(engine::GamePadState{}, 0, Button(99)));
}

TEST_F(XboxInputTest, EdgesLastExactlyOneFrame) {
  auto pressed = Pad(1, [](engine::GamePadState& p) { p.x = true; });
  auto released = Pad(1, nullptr);
  struct Step {
    const engine::Input::FrameState* state;
    bool held, down, up;
  };
  // The first released frame is the baseline. The press then gives held and down, the repeated
  // press gives held alone, the release gives up alone, and the last frame shows that up is gone
  // too.
  const Step steps[] = {{&released, false, false, false},
                        {&pressed, true, true, false},
                        {&pressed, true, false, false},
                        {&released, false, false, true},
                        {&released, false, false, false}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    Frame(*steps[i].state);
    EXPECT_EQ(XboxInput::GetButton(1, Button::X), steps[i].held) << i;
    EXPECT_EQ(XboxInput::GetButtonDown(1, Button::X), steps[i].down) << i;
    EXPECT_EQ(XboxInput::GetButtonUp(1, Button::X), steps[i].up) << i;
  }
  // Both states connect pad 1 and no other, so releasing the button must not change the count.
  EXPECT_EQ(XboxInput::connectedControllerCount, 1);
  EXPECT_TRUE(XboxInput::IsConnected(1));
  EXPECT_FALSE(XboxInput::IsConnected(0));
}

TEST_F(XboxInputTest, ReadersBeforeTheFrameStepSeeThisFramesPress) {
  // A reader made before the pad reader runs its frame step first.
  InputTest::SetUp();
  bool sawDown = false;
  auto* reader = Make<inputtest::FrameHook>("reader");
  // The hook overwrites sawDown on every frame, so the variable holds the answer of the latest
  // frame only.
  reader->fn = [&] { sawDown = XboxInput::GetButtonDown(0, Button::A); };
  Make<XboxInput>("pad");
  // A released frame has to come first, so that the next one is a change from released to pressed.
  Frame(Pad(0, nullptr));
  Frame(Pad(0, [](engine::GamePadState& p) { p.a = true; }));
  EXPECT_TRUE(sawDown);
  Frame(Pad(0, [](engine::GamePadState& p) { p.a = true; }));
  EXPECT_FALSE(sawDown) << "the state advanced once, not twice, in the frame";
}

TEST_F(XboxInputTest, DirectionsOfSticksAndDpad) {
  struct Case {
    XboxInput::Direction direction;
    void (*set)(engine::GamePadState&);
    Vector2 expected;
  };
  // Up is -1 on y. When opposite directions are held together, left wins over right and up wins
  // over down: left, right and down give {-1, 1}. Stick values pass through unchanged, and an
  // unknown direction gives zero even with the stick pushed.
  const Case cases[] = {
      {XboxInput::Direction::Dpad,
       [](engine::GamePadState& p) { p.dpadUp = p.dpadRight = true; },
       {1, -1}},
      {XboxInput::Direction::Dpad,
       [](engine::GamePadState& p) { p.dpadLeft = p.dpadRight = p.dpadDown = true; },
       {-1, 1}},
      {XboxInput::Direction::Dpad,
       [](engine::GamePadState& p) { p.dpadUp = p.dpadDown = true; },
       {0, -1}},
      {XboxInput::Direction::LeftStick,
       [](engine::GamePadState& p) {
         p.leftStickAxis = {0.5f, -0.25f};
       },
       {0.5f, -0.25f}},
      {XboxInput::Direction::RightStick,
       [](engine::GamePadState& p) {
         p.rightStickAxis = {-1, 1};
       },
       {-1, 1}},
      {XboxInput::Direction(5),
       [](engine::GamePadState& p) {
         p.leftStickAxis = {1, 1};
       },
       {0, 0}},
  };
  for (const Case& c : cases) {
    Frame(Pad(2, c.set));
    EXPECT_EQ(XboxInput::GetDirection(2, c.direction), c.expected) << static_cast<int>(c.direction);
  }
}

TEST_F(XboxInputTest, VibrationsFadeLinearlyAndSumPerPad) {
  Frame(Pad(0, nullptr), 0.0f);
  // The request is for pad 0 at strength 0.8, fading over 2 seconds. The zero-length frame after
  // it publishes the strength without any fading.
  pad->AddVibration(XboxInput::Vibration(0, 0.8f, 2.0f));
  Frame(Pad(0, nullptr), 0.0f);
  EXPECT_FLOAT_EQ(engine::Input::vibrationLeft(0), 0.8f);
  // Four frames of 0.25 s make 1 s, half of the duration, so 0.8 * (1 - 1/2) = 0.4 remains on both
  // motors.
  for (int i = 0; i < 4; ++i) Frame(Pad(0, nullptr), 0.25f);
  EXPECT_FLOAT_EQ(engine::Input::vibrationLeft(0), 0.4f);
  EXPECT_FLOAT_EQ(engine::Input::vibrationRight(0), 0.4f);
  // At 1.75 s the request must still be listed. Steps of 0.25 are exact in binary, so the next
  // frame reaches 2 s without rounding error.
  for (int i = 0; i < 3; ++i) Frame(Pad(0, nullptr), 0.25f);
  EXPECT_EQ(pad->vibrations().size(), 1u);
  Frame(Pad(0, nullptr), 0.25f);  // reaches 2 s: contributes 0 once more and goes
  EXPECT_TRUE(pad->vibrations().empty());
  EXPECT_FLOAT_EQ(engine::Input::vibrationLeft(0), 0.0f);

  // Two overlapping requests on pad 1 are limited to full strength.
  pad->AddVibration(XboxInput::Vibration(1, 0.7f, 1.0f));
  pad->AddVibration(XboxInput::Vibration(1, 0.7f, 1.0f));
  Frame(Pad(0, nullptr), 0.0f);
  // ControllerVibration returns the raw sum, 0.7 + 0.7 = 1.4, and the limit of 1 applies only to
  // what is sent to the motor.
  EXPECT_FLOAT_EQ(pad->ControllerVibration(1), 1.4f);
  EXPECT_FLOAT_EQ(engine::Input::vibrationLeft(1), 1.0f);
}

TEST_F(XboxInputTest, ClearingRemovesOnlyThatPadsRequests) {
  // The two requests for pad 2 stand apart, with pad 1 between them. The rest must keep their
  // order.
  for (int id : {0, 2, 1, 2, 3}) pad->AddVibration(XboxInput::Vibration(id, 0.5f, 1.0f));
  pad->ClearControllerVibrations(2);
  std::vector<int> left;
  for (auto& v : pad->vibrations()) left.push_back(v.controllerId);
  EXPECT_EQ(left, (std::vector<int>{0, 1, 3}));
  pad->ClearAllVibrations();
  EXPECT_TRUE(pad->vibrations().empty());
}

TEST_F(XboxInputTest, TheFirstInstanceWinsAndSurvivesSceneLoads) {
  auto* second = Make<XboxInput>("second");
  // The handle can be tested after the object is destroyed, which the raw pointer second does not
  // allow.
  engine::Handle<XboxInput> secondHandle(second);
  Frame();
  EXPECT_FALSE(secondHandle) << "a later instance destroys itself";
  EXPECT_EQ(XboxInput::singleton(), pad);
  engine::SceneManager::CreateEmptyScene("next");
  Frame();
  EXPECT_EQ(XboxInput::singleton(), pad);
}

TEST_F(XboxInputTest, MovementAxisFoldsTheDpadIntoTheStick) {
  struct Case {
    float stick;
    bool left, right;
    float expected;
  };
  // The dpad adds 1 or -1 to the stick and the sum is limited: 0.5 + 1 gives 1, and -0.5 + 1 gives
  // 0.5. Left and right together cancel here, leaving 0.25, whereas GetDirection lets left win.
  const Case cases[] = {{0.5f, false, true, 1.0f},
                        {-0.5f, false, true, 0.5f},
                        {0.0f, true, false, -1.0f},
                        {0.25f, true, true, 0.25f},
                        {-0.75f, false, false, -0.75f}};
  for (const Case& c : cases) {
    engine::Input::FrameState f;
    f.pads[0].connected = true;
    f.pads[0].leftStickAxis = {c.stick, 0};
    f.pads[0].dpadLeft = c.left;
    f.pads[0].dpadRight = c.right;
    Frame(f);
    EXPECT_FLOAT_EQ(XboxInput::GetAxis(0, XboxInput::Axis::LeftStickOrDpadX), c.expected)
        << c.stick << " " << c.left << c.right;
    // The plain stick axis must not pick up the dpad.
    EXPECT_FLOAT_EQ(XboxInput::GetAxis(0, XboxInput::Axis::LeftStickX), c.stick);
  }
}

}  // namespace
