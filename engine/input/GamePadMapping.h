#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

/// Raw controller readings in SDL's game-controller order: buttons A, B, X, Y, Back, Guide,
/// Start, LeftStick, RightStick, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft,
/// DpadRight; axes LeftX, LeftY (down positive), RightX, RightY, TriggerLeft, TriggerRight.
struct RawGamePad {
  static constexpr int BUTTONS = 15, AXES = 6;
  bool connected = false;
  bool buttons[BUTTONS] = {};
  int16_t axes[AXES] = {};
};

/// Turns controller readings into XInput-style pad states, and names pad buttons and axes for
/// replays ("A", "B", "X", "Y", "Start", "Back", "Guide", "LB", "RB", "LeftStick",
/// "RightStick", "DpadUp", "DpadDown", "DpadLeft", "DpadRight", "LeftTrigger",
/// "RightTrigger"; axes "LeftStickX", "LeftStickY", "RightStickX", "RightStickY",
/// "LeftTrigger", "RightTrigger").
class GamePadMapping {
 public:
  /// Radial dead zone of the sticks (fraction of full deflection); outside it the value is
  /// rescaled so it still reaches 1.
  static constexpr float STICK_DEAD_ZONE = 0.24f;

  static GamePadState FromRaw(const RawGamePad& raw);
  /// Stick from raw SDL values (y down) to -1..1 with y up and the dead zone applied.
  static Vector2 Stick(int16_t x, int16_t y);
  /// Trigger from raw 0..32767 to 0..1.
  static float Trigger(int16_t v);

  /// Sets a named button (a trigger name sets the trigger to 1 or 0); false for unknown names.
  static bool SetButton(GamePadState& pad, const std::string& name, bool down);
  /// Sets a named axis (sticks clamp to -1..1, triggers to 0..1); false for unknown names.
  static bool SetAxis(GamePadState& pad, const std::string& name, float value);
  static bool IsButtonName(const std::string& name);
  static bool IsAxisName(const std::string& name);
  /// Every button name, then every axis name, in the order above (for errors and documents).
  static const std::vector<std::string>& ButtonNames();
  static const std::vector<std::string>& AxisNames();
  /// A named button or axis of a pad state (false or 0 for unknown names; a trigger's name
  /// reads as a button only through its axis).
  static bool GetButton(const GamePadState& pad, const std::string& name);
  static float GetAxis(const GamePadState& pad, const std::string& name);
};

}  // namespace engine
