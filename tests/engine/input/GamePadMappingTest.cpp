/*
 * Checks how raw pad readings turn into stick, trigger and button values, and how a state is set
 * by control name. The mapping functions work only on the values passed to them, so no device is
 * needed. Raw buttons and axes are addressed by index, named ones by strings such as "RB".
 */
#include <gtest/gtest.h>

#include "engine/input/GamePadMapping.h"

using namespace engine;

TEST(GamePadMappingTest, SticksHaveARadialDeadZoneAndPointUp) {
  struct Case {
    int16_t x, y;
    float wantX, wantY;
  };
  const float dz = GamePadMapping::STICK_DEAD_ZONE;
  // In the diagonal case each part is 0.2, but the length is 0.2828, and it is the length that is
  // compared with the dead zone. What lies beyond the zone is stretched to 0..1 and split again by
  // direction, 0.7071 for each part.
  const Case cases[] = {
      {0, 0, 0, 0},
      {static_cast<int16_t>(0.2f * 32767), 0, 0, 0},  // inside the dead zone
      {static_cast<int16_t>(0.2f * 32767), static_cast<int16_t>(0.2f * 32767),
       (0.2828f - dz) / (1 - dz) * 0.7071f, -(0.2828f - dz) / (1 - dz) * 0.7071f},
      {32767, 0, 1, 0},
      {-32768, 0, -1, 0},
      {0, -32768, 0, 1},  // SDL's y is down
      {0, 32767, 0, -1},
      {static_cast<int16_t>(0.62f * 32767), 0, (0.62f - dz) / (1 - dz), 0},
  };
  for (const Case& c : cases) {
    Vector2 v = GamePadMapping::Stick(c.x, c.y);
    EXPECT_NEAR(v.x, c.wantX, 2e-3f) << c.x << ", " << c.y;
    EXPECT_NEAR(v.y, c.wantY, 2e-3f) << c.x << ", " << c.y;
    // -32768 / 32767 is slightly more than 1, so full deflection has to be limited.
    EXPECT_LE(v.Magnitude(), 1.0f + 1e-5f);
  }
}

TEST(GamePadMappingTest, ButtonsAndTriggersFromRawReadings) {
  RawGamePad raw;
  EXPECT_FALSE(GamePadMapping::FromRaw(raw).connected);
  raw.buttons[0] = true;  // A
  raw.connected = true;
  EXPECT_FALSE(GamePadMapping::FromRaw(RawGamePad{}).a) << "a disconnected pad reads as nothing";
  raw.buttons[4] = raw.buttons[6] = raw.buttons[9] = raw.buttons[14] =
      true;  // Back, Start, LB, right
  raw.axes[4] = 0;
  raw.axes[5] = 32767;
  GamePadState p = GamePadMapping::FromRaw(raw);
  EXPECT_TRUE(p.connected);
  EXPECT_TRUE(p.a);
  EXPECT_FALSE(p.b);
  EXPECT_TRUE(p.back);
  EXPECT_TRUE(p.start);
  EXPECT_TRUE(p.leftShoulder);
  EXPECT_FALSE(p.rightShoulder);
  EXPECT_TRUE(p.dpadRight);
  EXPECT_FALSE(p.dpadLeft);
  EXPECT_EQ(p.leftTrigger, 0.0f);
  EXPECT_EQ(p.rightTrigger, 1.0f);
  EXPECT_NEAR(GamePadMapping::Trigger(16384), 0.5f, 1e-3f);
  EXPECT_EQ(GamePadMapping::Trigger(-5), 0.0f);

  GamePadState named;
  EXPECT_TRUE(GamePadMapping::SetButton(named, "RB", true));
  EXPECT_TRUE(GamePadMapping::SetButton(named, "LeftTrigger", true));
  EXPECT_TRUE(GamePadMapping::SetAxis(named, "RightStickY", 3));
  EXPECT_FALSE(GamePadMapping::SetButton(named, "Turbo", true));
  // "A" is a button, so it is refused as an axis.
  EXPECT_FALSE(GamePadMapping::SetAxis(named, "A", 1));
  EXPECT_TRUE(named.rightShoulder);
  EXPECT_EQ(named.leftTrigger, 1.0f);
  EXPECT_EQ(named.rightStickAxis.y, 1.0f) << "clamped";
}
