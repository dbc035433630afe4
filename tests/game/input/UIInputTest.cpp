/*
 * Checks UIInput, which on-screen controls write to and which readers query in the same frame.
 * Writes gather in a current state until LateUpdate closes the frame, so press and release edges
 * come from comparing one frame's writes with those of the frame before. The static queries go
 * through the instance made last.
 */
#include "InputTestSupport.h"
#include "game/input/UIInput.h"

using game::UIInput;

namespace {

class UIInputTest : public inputtest::InputTest {};

TEST_F(UIInputTest, EdgesFollowTheWritesOfConsecutiveFrames) {
  auto* writer = Make<inputtest::FrameHook>("writer");
  Make<UIInput>("ui-input");
  // Frames in which B is written, and what the queries read inside each frame.
  const bool written[] = {false, true, true, false, false, true};
  // Frame 1 is written after an unwritten frame 0, so it reads down; frame 3 is unwritten after
  // frame 2, so it reads up.
  const bool down[] = {false, true, false, false, false, true};
  const bool up[] = {false, false, false, true, false, false};
  for (size_t f = 0; f < std::size(written); ++f) {
    bool w = written[f];
    bool sawHeld = false, sawDown = false, sawUp = false;
    // Captures this pass's locals by reference, so the hook has to be replaced before another
    // frame runs after the pass.
    writer->fn = [&, w] {
      if (w) UIInput::singleton()->InputPress(UIInput::Button::B);
      sawHeld = UIInput::GetButton(UIInput::Button::B);
      sawDown = UIInput::GetButtonDown(UIInput::Button::B);
      sawUp = UIInput::GetButtonUp(UIInput::Button::B);
    };
    Frame();
    EXPECT_EQ(sawHeld, w) << "frame " << f;
    EXPECT_EQ(sawDown, down[f]) << "frame " << f;
    EXPECT_EQ(sawUp, up[f]) << "frame " << f;
  }
}

TEST_F(UIInputTest, WritesMapToTheirButtonOrAxisAndOthersAreIgnored) {
  auto* ui = Make<UIInput>("ui-input");
  struct Case {
    void (*write)(UIInput&);
    bool a, b;
    float movement;
  };
  const Case cases[] = {
      {[](UIInput& u) { u.InputPress(0); }, true, false, 0.0f},
      {[](UIInput& u) { u.InputPress(1); }, false, true, 0.0f},
      {[](UIInput& u) { u.InputPress(2); }, false, false, 0.0f},
      {[](UIInput& u) { u.InputMoveForward(0); }, false, false, 1.0f},
      {[](UIInput& u) { u.InputMoveBackward(0); }, false, false, -1.0f},
      {[](UIInput& u) { u.InputMoveForward(1); }, false, false, 0.0f},
      {[](UIInput& u) { u.InputMove(UIInput::Axis::Movement, 0.25f); }, false, false, 0.25f},
  };
  for (const Case& c : cases) {
    // Called directly instead of running a frame, so the write starts from an empty state.
    ui->LateUpdate();  // a fresh state
    c.write(*ui);
    EXPECT_EQ(UIInput::GetButton(UIInput::Button::A), c.a);
    EXPECT_EQ(UIInput::GetButton(UIInput::Button::B), c.b);
    EXPECT_EQ(UIInput::GetAxis(UIInput::Axis::Movement), c.movement);
  }
  // Values outside the enums read as not held and 0, even from a state with everything set.
  EXPECT_FALSE(UIInput::GetStateButton(UIInput::State{true, true, 1}, UIInput::Button(7)));
  EXPECT_EQ(UIInput::GetStateAxis(UIInput::State{true, true, 1}, UIInput::Axis(3)), 0.0f);
}

TEST_F(UIInputTest, TheLastInstanceMadeIsTheOneRead) {
  auto* first = Make<UIInput>("first");
  auto* second = Make<UIInput>("second");
  EXPECT_EQ(UIInput::singleton(), second);
  first->InputPress(0);
  EXPECT_FALSE(UIInput::GetButton(UIInput::Button::A));
  // Destroying the newest instance does not hand the role back to first, although that one still
  // exists and had A pressed.
  engine::Object::DestroyImmediate(second->gameObject());
  EXPECT_FALSE(UIInput::GetButton(UIInput::Button::A)) << "no instance reads as nothing held";
}

}  // namespace
