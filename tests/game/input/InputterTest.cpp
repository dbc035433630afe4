/*
 * Drives Inputter with scripted keyboard, pad, on-screen and touch input and records the events
 * that come out of its Controller. The fixture builds the on-screen writer, XboxInput, UIInput and
 * the Inputter in that order, then connects Counts to the controller. Tests add button or axis
 * cascades, which combine one source per device, and run frames of 0.125 s. A button cascade fires
 * on press, on release or after a hold; an axis cascade adds its sources and limits the sum to
 * -1..1.
 */
#include <memory>
#include <vector>

#include "InputTestSupport.h"
#include "game/input/Controller.h"
#include "game/input/Inputter.h"
#include "game/input/UIInput.h"
#include "game/input/XboxInput.h"

using engine::Vector2;
using game::Inputter;
using game::UIInput;
using game::XboxInput;
using DownType = Inputter::ButtonCascade::DownType;

namespace {

struct Counts {
  int jumps = 0;
  std::vector<float> rotates, moves;
  std::vector<Vector2> touches, downs, ups;
  void Jump() { ++jumps; }
  void Rotate(float d) { rotates.push_back(d); }
  void Move(float d) { moves.push_back(d); }
  void Touch(Vector2 p) { touches.push_back(p); }
  void Down(Vector2 p) { downs.push_back(p); }
  void Up(Vector2 p) { ups.push_back(p); }
};

class InputterTest : public inputtest::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    onScreen = Make<inputtest::FrameHook>("on-screen");  // writes before the reader reads
    Make<XboxInput>("pad");
    Make<UIInput>("ui-input");
    inputter = Make<Inputter>("inputter");
    controller = std::make_shared<game::Controller>();
    controller->AllowMovement = true;
    listening += controller->OnJump.Add(&counts, &Counts::Jump);
    listening += controller->OnRotate.Add(&counts, &Counts::Rotate);
    listening += controller->OnMove.Add(&counts, &Counts::Move);
    listening += controller->OnTouch.Add(&counts, &Counts::Touch);
    listening += controller->OnTouchDown.Add(&counts, &Counts::Down);
    listening += controller->OnTouchUp.Add(&counts, &Counts::Up);
    inputter->SetController(controller);
  }

  // Adds a cascade that any of three sources can trigger: the named input, on-screen A or pad A.
  // The returned reference points into a vector, so a further AddButton may invalidate it.
  Inputter::ButtonCascade& AddButton(Inputter::GameButton action, DownType type,
                                     float holdDuration = 0.0f, std::string pcName = "Jump") {
    auto& sets = inputter->buttonSets();
    if (sets.empty()) sets.push_back({"default", {}});
    Inputter::ButtonCascade c;
    c.pcName = std::move(pcName);
    c.uIButton = UIInput::Button::A;
    c.xboxButton = XboxInput::Button::A;
    c.downType = type;
    c.gameButton = action;
    c.holdDuration = holdDuration;
    sets[0].cascades.push_back(c);
    return sets[0].cascades.back();
  }
  void AddAxis(std::string pcName) {
    auto& sets = inputter->axisSets();
    if (sets.empty()) sets.push_back({"default", {}});
    Inputter::AxisCascade c;
    c.pcName = std::move(pcName);
    sets[0].cascades.push_back(c);
  }
  /// Holds on-screen button A in every frame from now on (or stops).
  void HoldOnScreenA(bool hold) {
    // UIInput keeps a press for one frame only, so the hook must repeat it in each frame; with an
    // empty function the button reads as released.
    onScreen->fn = hold ? std::function<void()>([] { UIInput::singleton()->InputPress(0); })
                        : std::function<void()>();
  }

  inputtest::FrameHook* onScreen = nullptr;
  Inputter* inputter = nullptr;
  std::shared_ptr<game::Controller> controller;
  Counts counts;
  engine::Connections listening;
};

// One cascade sums the key axis, the stick and the on-screen axis before limiting. For Left with
// both others at -1 the sum is -3, and -1 comes out.
TEST_F(InputterTest, AxisSourcesAreSummedAndLimited) {
  struct Case {
    const char* pcName;
    std::vector<std::string> keys;
    float padX, onScreen, expected;
  };
  const Case cases[] = {
      {"Horizontal", {}, 0.6f, 1.0f, 1.0f},  // 1.6 limited
      {"Horizontal", {}, -0.6f, 1.0f, 0.4f},
      {"Horizontal", {"Right"}, -0.6f, 0.0f, 0.4f},  // key axis plus stick
      {"Horizontal", {"Left"}, -1.0f, -1.0f, -1.0f},
      {"Jump", {"Space"}, 0.0f, 0.0f, 1.0f},  // a button stands in for a missing axis
      {"NoSuchInput", {"Space", "Right"}, 0.0f, 0.0f, 0.0f},
      {"Horizontal", {}, 0.0f, 0.0f, 0.0f},  // Move is still called with 0
  };
  AddAxis("");
  for (const Case& c : cases) {
    // The single cascade is renamed for each case instead of being added again, so one Move per
    // frame is expected.
    inputter->axisSets()[0].cascades[0].pcName = c.pcName;
    float v = c.onScreen;
    onScreen->fn = [v] { UIInput::singleton()->InputMove(UIInput::Axis::Movement, v); };
    engine::Input::FrameState s = Keys(c.keys);
    s.pads[0].connected = true;
    s.pads[0].leftStickAxis = {c.padX, 0};
    counts.moves.clear();
    Frame(s);
    ASSERT_EQ(counts.moves.size(), 1u) << c.pcName;
    EXPECT_FLOAT_EQ(counts.moves[0], c.expected) << c.pcName << " pad " << c.padX;
  }
}

TEST_F(InputterTest, EdgeCascadesFireOnceOnTheirEdge) {
  // Both cascades watch the same sources, so one press and release gives one jump and then one
  // rotate.
  AddButton(Inputter::GameButton::Jump, DownType::ButtonDown);
  AddButton(Inputter::GameButton::Rotate, DownType::ButtonUp);
  // On-screen A: down fires in the first frame it is written, up in the frame after release.
  Frame();
  HoldOnScreenA(true);
  Frame();
  EXPECT_EQ(counts.jumps, 1);
  Frame();
  Frame();
  EXPECT_EQ(counts.jumps, 1);
  EXPECT_TRUE(counts.rotates.empty());
  HoldOnScreenA(false);
  Frame();
  EXPECT_EQ(counts.rotates.size(), 1u);
  Frame();
  EXPECT_EQ(counts.rotates.size(), 1u);

  // The keyboard and the pad feed the same cascade, each seen in the frame it goes down.
  Frame(Keys({"Up"}));
  EXPECT_EQ(counts.jumps, 2);
  // Releases the key, so the pad press that follows is a fresh edge for the shared cascade.
  Frame();
  engine::Input::FrameState pad;
  pad.pads[0].connected = true;
  pad.pads[0].a = true;
  Frame(pad);
  EXPECT_EQ(counts.jumps, 3);
  Frame(pad);
  EXPECT_EQ(counts.jumps, 3);
}

TEST_F(InputterTest, HeldCascadeFiresOnceAfterItsHoldDuration) {
  // Frames are 0.125 s; a 0.5 s hold completes in the fourth held frame.
  auto& c = AddButton(Inputter::GameButton::Jump, DownType::Button, 0.5f);
  Frame();  // seen up once
  std::vector<int> firedAt;
  for (int f = 1; f <= 16; ++f) {  // held for 2 s
    int before = counts.jumps;
    Frame(Keys({"Space"}));
    if (counts.jumps > before) firedAt.push_back(f);
  }
  // 0.125 is exact in binary, so four frames add up to precisely 0.5 and rounding cannot push the
  // fire into a fifth.
  EXPECT_EQ(firedAt, std::vector<int>{4});
  Frame();  // released
  // Release puts the timer back to 0, so the second hold again needs four frames.
  EXPECT_EQ(c.heldDuration, 0.0f);
  firedAt.clear();
  for (int f = 1; f <= 8; ++f) {
    int before = counts.jumps;
    Frame(Keys({"Space"}));
    if (counts.jumps > before) firedAt.push_back(f);
  }
  EXPECT_EQ(firedAt, std::vector<int>{4});
}

// A hold longer than 0 needs the input to be seen up first and scaled time to pass; a zero hold
// needs no release. Twelve frames cover 1.5 s of unscaled time, six times the 0.25 s hold, so a
// missing fire is not just a late one.
TEST_F(InputterTest, HoldEdgeCases) {
  struct Case {
    const char* what;
    float holdDuration;
    bool releasedFirst;
    float timeScale;
    int frames, expectedFires;
  };
  const Case cases[] = {
      {"zero hold fires every held frame", 0.0f, true, 1.0f, 5, 5},
      {"zero hold fires even when held from the start", 0.0f, false, 1.0f, 5, 5},
      {"held from the start waits for a release", 0.25f, false, 1.0f, 12, 0},
      {"paused time never completes a hold", 0.25f, true, 0.0f, 12, 0},
  };
  for (const Case& k : cases) {
    // Rebuilds the world by hand so that no held state passes from one case to the next. Assigning
    // to counts keeps its address, which the connections point to.
    TearDown();
    counts = Counts{};
    SetUp();
    AddButton(Inputter::GameButton::Rotate, DownType::Button, k.holdDuration);
    if (k.releasedFirst) Frame();
    engine::Time::SetTimeScale(k.timeScale);
    for (int f = 0; f < k.frames; ++f) Frame(Keys({"Space"}));
    engine::Time::SetTimeScale(1.0f);
    EXPECT_EQ(static_cast<int>(counts.rotates.size()), k.expectedFires) << k.what;
  }
}

// Cascades with the same action are not merged: each raises its own event, so one press of R turns
// twice. The value 1 is the direction before any movement.
TEST_F(InputterTest, TwoRotateCascadesFiringTogetherTurnTwice) {
  AddButton(Inputter::GameButton::Rotate, DownType::ButtonDown, 0.0f, "Rotate");
  AddButton(Inputter::GameButton::Rotate, DownType::ButtonDown, 0.0f, "Rotate");
  Frame();
  Frame(Keys({"R"}));
  EXPECT_EQ(counts.rotates, (std::vector<float>{1.0f, 1.0f}));
}

TEST_F(InputterTest, TouchBeginsHoldsAndEnds) {
  Frame();
  for (int i = 0; i < 3; ++i) Frame(Touching({100.0f + i, 50}));
  // The touch moves through x = 100, 101 and 102: only the first position raises a touch-down,
  // while all three frames raise OnTouch.
  EXPECT_EQ(counts.downs, std::vector<Vector2>{Vector2(100, 50)});
  EXPECT_EQ(counts.touches.size(), 3u);
  EXPECT_TRUE(counts.ups.empty());
  Frame();
  ASSERT_EQ(counts.ups.size(), 1u);
  // The touch was cleared at the start of the frame: the controller reads it as (0, 0).
  EXPECT_EQ(counts.ups[0], Vector2(0, 0));
  Frame();
  EXPECT_EQ(counts.ups.size(), 1u);
  EXPECT_EQ(counts.downs.size(), 1u);
}

TEST_F(InputterTest, EmptySetsAndMissingControllerDoNothing) {
  Frame(Keys({"Space", "Right"}));
  EXPECT_EQ(counts.jumps, 0);
  EXPECT_TRUE(counts.moves.empty());
  // The fixture still holds the controller, so counts stays connected and would show a jump that
  // got through.
  inputter->SetController(nullptr);
  AddButton(Inputter::GameButton::Jump, DownType::ButtonDown);
  Frame();
  Frame(Keys({"Space"}));
  EXPECT_EQ(counts.jumps, 0);
}

}  // namespace
