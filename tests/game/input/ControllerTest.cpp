/*
 * Checks how Controller turns calls into events and how a Controllable subscribes to them. A
 * Listener records what the events deliver, so a test can compare the calls made with the events
 * raised. AllowMovement gates Move, Jump and Rotate but not touches, and Rotate takes its
 * direction from the last non-zero Move that got through. Touch state works by frames: ClearValues
 * opens one, then Touch, TouchDown or TouchUp follow. The last test covers SetInputEvents, which
 * adds or drops connections once per change of state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/input/Controllable.h"
#include "game/input/Controller.h"

using engine::Vector2;
using game::Controller;

namespace {

/// Records every event the controller raises.
struct Listener {
  std::vector<float> moves, rotates;
  std::vector<Vector2> touches, downs, ups;
  int jumps = 0;
  void OnMove(float d) { moves.push_back(d); }
  void OnRotate(float d) { rotates.push_back(d); }
  void OnJump() { ++jumps; }
  void OnTouch(Vector2 p) { touches.push_back(p); }
  void OnDown(Vector2 p) { downs.push_back(p); }
  void OnUp(Vector2 p) { ups.push_back(p); }
  engine::Connections connections;
  // The tests declare the listener after the controller, so it is destroyed first, while the
  // controller it is connected to still exists.
  void Attach(Controller& c) {
    connections += c.OnMove.Add(this, &Listener::OnMove);
    connections += c.OnRotate.Add(this, &Listener::OnRotate);
    connections += c.OnJump.Add(this, &Listener::OnJump);
    connections += c.OnTouch.Add(this, &Listener::OnTouch);
    connections += c.OnTouchDown.Add(this, &Listener::OnDown);
    connections += c.OnTouchUp.Add(this, &Listener::OnUp);
  }
};

TEST(ControllerTest, RotateCarriesTheSignOfTheLastNonZeroMove) {
  struct Case {
    std::vector<float> moves;
    float expected;
  };
  const Case cases[] = {
      {{}, 1.0f},                    // before any movement
      {{0.0f}, 1.0f},                // zero keeps the memory
      {{-0.3f}, -1.0f},              // any negative
      {{-1.0f, 0.01f}, 1.0f},        // any positive
      {{-1.0f, 0.0f, 0.0f}, -1.0f},  // zeros after a move keep it
  };
  for (const Case& c : cases) {
    Controller controller;
    controller.AllowMovement = true;
    Listener l;
    l.Attach(controller);
    // For {-1, 0, 0} the zeros still reach OnMove, but the memory stays at -1, so Rotate raises
    // -1.
    for (float m : c.moves) controller.Move(m);
    controller.Rotate();
    ASSERT_EQ(l.rotates.size(), 1u);
    EXPECT_EQ(l.rotates[0], c.expected);
    EXPECT_EQ(l.moves, c.moves) << "Move passes every value on, zero included";
  }
}

TEST(ControllerTest, AllowMovementGatesMoveJumpRotateButNotTouch) {
  Controller controller;
  Listener l;
  l.Attach(controller);
  // AllowMovement still has its initial value here, which blocks movement. Had this -1 been
  // remembered, the later Rotate would raise -1 instead of 1.
  controller.Move(-1.0f);
  controller.Jump();
  controller.Rotate();
  // The third component is dropped: OnTouch delivers (10, 20).
  controller.Touch({10, 20, 5});
  EXPECT_TRUE(l.moves.empty());
  EXPECT_EQ(l.jumps, 0);
  EXPECT_TRUE(l.rotates.empty());
  ASSERT_EQ(l.touches.size(), 1u);
  EXPECT_EQ(l.touches[0], Vector2(10, 20));
  // The gated move did not touch the direction memory.
  controller.AllowMovement = true;
  controller.Rotate();
  controller.Jump();
  ASSERT_EQ(l.rotates.size(), 1u);
  EXPECT_EQ(l.rotates[0], 1.0f);
  EXPECT_EQ(l.jumps, 1);
}

TEST(ControllerTest, MoveWithoutListenersLeavesTheDirectionMemory) {
  Controller controller;
  controller.AllowMovement = true;
  controller.Move(-1.0f);  // nobody listens to OnMove yet
  // A move that no listener receives is not remembered, so the direction keeps its starting value
  // of 1.
  EXPECT_EQ(controller.RecentMoveDirection(), 1.0f);
}

TEST(ControllerTest, TouchPositionsAndViews) {
  Controller controller;
  Listener l;
  l.Attach(controller);
  controller.ClearValues();
  controller.Touch({30, 40, 0});
  // TouchDown keeps the current position (30, 40) as the origin that later directions are measured
  // from.
  controller.TouchDown();
  EXPECT_EQ(controller.TouchDownPosition(), Vector2(30, 40));
  EXPECT_EQ(controller.TouchDirectionFromOrigin(), Vector2(0, 0));
  EXPECT_TRUE(controller.TouchHasMoved());

  controller.ClearValues();
  controller.Touch({30, 50, 0});
  // (30, 50) minus the origin (30, 40) is (0, 10), which comes back at unit length as (0, 1).
  EXPECT_EQ(controller.TouchDirectionFromOrigin(), Vector2(0, 1));
  EXPECT_TRUE(controller.TouchHasMoved());

  controller.ClearValues();
  controller.Touch({30, 50, 0});
  // The previous frame's position survives ClearValues for this comparison; the same point twice
  // means no move.
  EXPECT_FALSE(controller.TouchHasMoved());

  // A frame without a touch: the position reads (0, 0) and counts as moved.
  controller.ClearValues();
  EXPECT_EQ(controller.TouchPosition(), Vector2(0, 0));
  EXPECT_TRUE(controller.TouchHasMoved());
  controller.TouchUp();
  EXPECT_EQ(controller.TouchUpPosition(), Vector2(0, 0));
  EXPECT_EQ(l.downs, std::vector<Vector2>{Vector2(30, 40)});
  EXPECT_EQ(l.ups.size(), 1u);
}

/// A controllable that counts how often it subscribes, like the derived classes do.
class CountingControllable : public game::Controllable {
 public:
  int registered = 0;
  void ConnectInput(game::Controller& controller, engine::Connections& input) override {
    // The connection goes into the set the base class passes in, which lets the base drop it when
    // events are switched off.
    input += controller.OnJump.Add(this, &CountingControllable::Jumped);
    ++registered;
  }
  void Jumped() {}
};

TEST(ControllableTest, RegisteringTwiceOrUnregisteringTwiceIsHarmless) {
  auto controller = std::make_shared<Controller>();
  CountingControllable c;
  c.SetAspects(nullptr, controller);
  EXPECT_EQ(c.Controller(), controller);
  EXPECT_FALSE(c.EventsState());

  EXPECT_FALSE(c.SetInputEvents(false)) << "no change reported";
  EXPECT_EQ(c.registered, 0);

  EXPECT_TRUE(c.SetInputEvents(true));
  EXPECT_FALSE(c.SetInputEvents(true));
  EXPECT_EQ(c.registered, 1);
  EXPECT_EQ(controller->OnJump.Count(), 1u);
  c.SetInputEvents(false);
  c.SetInputEvents(false);
  EXPECT_EQ(controller->OnJump.Count(), 0u);
  {
    // Leaving the block destroys this object while it is still subscribed, with no
    // SetInputEvents(false) before it.
    CountingControllable gone;
    gone.SetAspects(nullptr, controller);
    gone.SetInputEvents(true);
    EXPECT_EQ(controller->OnJump.Count(), 1u);
  }
  EXPECT_EQ(controller->OnJump.Count(), 0u) << "a destroyed object leaves the controller";

  // Taking over another object's aspects.
  CountingControllable other;
  other.SetAspects(&c);
  EXPECT_EQ(other.Controller(), controller);
}

}  // namespace
