/*
 * Feeds TouchTracker raw finger ids and checks that each Frame call turns what happened since the
 * previous one into touches with small reusable ids, phases and deltas.
 */
#include <gtest/gtest.h>

#include "engine/input/TouchTracker.h"

using namespace engine;

TEST(TouchTrackerTest, PhasesDeltasAndIds) {
  TouchTracker t;
  t.Down(77, {10, 10});
  auto f = t.Frame();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].fingerId, 0);
  EXPECT_EQ(f[0].phase, TouchPhase::Began);
  EXPECT_EQ(f[0].deltaPosition, Vector2(0, 0));

  t.Down(5, {50, 50});  // second finger takes the next free id
  t.Move(77, {14, 7});
  f = t.Frame();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].phase, TouchPhase::Moved);
  // Measured from the previous frame's position: 14 - 10 = 4 and 7 - 10 = -3.
  EXPECT_EQ(f[0].deltaPosition, Vector2(4, -3));
  EXPECT_EQ(f[1].fingerId, 1);
  EXPECT_EQ(f[1].phase, TouchPhase::Began);

  t.Up(77, {14, 7});
  f = t.Frame();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].phase, TouchPhase::Ended);
  EXPECT_EQ(f[1].phase, TouchPhase::Stationary);
  f = t.Frame();
  ASSERT_EQ(f.size(), 1u);
  t.Down(9, {1, 1});
  f = t.Frame();
  EXPECT_EQ(f[0].fingerId, 0) << "the freed id is reused";
}

TEST(TouchTrackerTest, TapBetweenTwoFramesIsNotLost) {
  TouchTracker t;
  t.Down(1, {3, 3});
  t.Up(1, {3, 3});
  // Began and Ended cannot share a frame, so the release waits for the next Frame call.
  auto f = t.Frame();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].phase, TouchPhase::Began);
  f = t.Frame();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(t.Frame().empty());
  t.Up(42, {0, 0});  // a release of nothing is ignored
  EXPECT_TRUE(t.Frame().empty());
}
