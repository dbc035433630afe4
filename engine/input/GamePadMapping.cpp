/*
 * Translates raw controller values into a GamePadState and gives access to its fields by name.
 * FromRaw copies buttons by index and passes the axes through Stick and Trigger. The calls that
 * take a name share two lookup helpers, which return a pointer to the matching field or null for
 * an unknown name, so that setters, getters and name checks agree on spelling.
 */
#include "engine/input/GamePadMapping.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vector2 GamePadMapping::Stick(int16_t rx, int16_t ry) {
  // The negative end reaches one further than the positive, -32768 / 32767 = -1.00003, hence the
  // limit at -1. y also changes sign, so raw -32767 becomes 1.
  float x = std::max(-1.0f, rx / 32767.0f);
  float y = -std::max(-1.0f, ry / 32767.0f);
  float m = std::sqrt(x * x + y * y);
  if (m <= STICK_DEAD_ZONE) return {0, 0};
  // Output grows from 0 at the edge of the dead zone to 1, without a jump. Direction is kept: both
  // axes at 1 give a length of 1.41, scaled is held to 1 and the result is (0.71, 0.71).
  float scaled = std::min(1.0f, (m - STICK_DEAD_ZONE) / (1.0f - STICK_DEAD_ZONE));
  return {x / m * scaled, y / m * scaled};
}

float GamePadMapping::Trigger(int16_t v) {
  return std::clamp(v / 32767.0f, 0.0f, 1.0f);
}

GamePadState GamePadMapping::FromRaw(const RawGamePad& r) {
  GamePadState p;
  if (!r.connected) return p;
  p.connected = true;
  // The indices are a contract with whatever fills RawGamePad; changing one side alone mixes up
  // the buttons.
  p.a = r.buttons[0];
  p.b = r.buttons[1];
  p.x = r.buttons[2];
  p.y = r.buttons[3];
  p.back = r.buttons[4];
  p.guide = r.buttons[5];
  p.start = r.buttons[6];
  p.leftStick = r.buttons[7];
  p.rightStick = r.buttons[8];
  p.leftShoulder = r.buttons[9];
  p.rightShoulder = r.buttons[10];
  p.dpadUp = r.buttons[11];
  p.dpadDown = r.buttons[12];
  p.dpadLeft = r.buttons[13];
  p.dpadRight = r.buttons[14];
  p.leftStickAxis = Stick(r.axes[0], r.axes[1]);
  p.rightStickAxis = Stick(r.axes[2], r.axes[3]);
  p.leftTrigger = Trigger(r.axes[4]);
  p.rightTrigger = Trigger(r.axes[5]);
  return p;
}

namespace {
bool* ButtonField(GamePadState& p, const std::string& n) {
  if (n == "A") return &p.a;
  if (n == "B") return &p.b;
  if (n == "X") return &p.x;
  if (n == "Y") return &p.y;
  if (n == "Start") return &p.start;
  if (n == "Back") return &p.back;
  if (n == "Guide") return &p.guide;
  if (n == "LB") return &p.leftShoulder;
  if (n == "RB") return &p.rightShoulder;
  if (n == "LeftStick") return &p.leftStick;
  if (n == "RightStick") return &p.rightStick;
  if (n == "DpadUp") return &p.dpadUp;
  if (n == "DpadDown") return &p.dpadDown;
  if (n == "DpadLeft") return &p.dpadLeft;
  if (n == "DpadRight") return &p.dpadRight;
  return nullptr;
}
// The trigger flag also comes back true for an unknown name, so the pointer has to be tested
// first.
float* AxisField(GamePadState& p, const std::string& n, bool& trigger) {
  trigger = false;
  if (n == "LeftStickX") return &p.leftStickAxis.x;
  if (n == "LeftStickY") return &p.leftStickAxis.y;
  if (n == "RightStickX") return &p.rightStickAxis.x;
  if (n == "RightStickY") return &p.rightStickAxis.y;
  trigger = true;
  if (n == "LeftTrigger") return &p.leftTrigger;
  if (n == "RightTrigger") return &p.rightTrigger;
  return nullptr;
}
}  // namespace

bool GamePadMapping::SetButton(GamePadState& pad, const std::string& name, bool down) {
  if (bool* b = ButtonField(pad, name)) {
    *b = down;
    return true;
  }
  // A trigger set as a button goes fully in or out through its axis.
  if (name == "LeftTrigger" || name == "RightTrigger")
    return SetAxis(pad, name, down ? 1.0f : 0.0f);
  return false;
}

bool GamePadMapping::SetAxis(GamePadState& pad, const std::string& name, float value) {
  bool trigger = false;
  // The flag picks the range: -0.5 is stored as it is for LeftStickX but as 0 for LeftTrigger.
  float* f = AxisField(pad, name, trigger);
  if (!f) return false;
  *f = trigger ? std::clamp(value, 0.0f, 1.0f) : std::clamp(value, -1.0f, 1.0f);
  return true;
}

bool GamePadMapping::IsButtonName(const std::string& name) {
  GamePadState p;
  return ButtonField(p, name) || name == "LeftTrigger" || name == "RightTrigger";
}

bool GamePadMapping::IsAxisName(const std::string& name) {
  GamePadState p;
  bool t;
  return AxisField(p, name, t) != nullptr;
}

bool GamePadMapping::GetButton(const GamePadState& pad, const std::string& name) {
  GamePadState copy = pad;
  const bool* b = ButtonField(copy, name);
  return b && *b;
}

float GamePadMapping::GetAxis(const GamePadState& pad, const std::string& name) {
  GamePadState copy = pad;
  bool trigger = false;
  const float* f = AxisField(copy, name, trigger);
  return f ? *f : 0.0f;
}

}  // namespace engine

namespace engine {

const std::vector<std::string>& GamePadMapping::ButtonNames() {
  // These are the fifteen names ButtonField knows plus the two triggers, the same set IsButtonName
  // accepts; a new button has to be added in both places.
  static const std::vector<std::string> names = {
      "A",        "B",        "X",         "Y",           "Start",       "Back",
      "Guide",    "LB",       "RB",        "LeftStick",   "RightStick",  "DpadUp",
      "DpadDown", "DpadLeft", "DpadRight", "LeftTrigger", "RightTrigger"};
  return names;
}

const std::vector<std::string>& GamePadMapping::AxisNames() {
  static const std::vector<std::string> names = {"LeftStickX",  "LeftStickY",  "RightStickX",
                                                 "RightStickY", "LeftTrigger", "RightTrigger"};
  return names;
}

}  // namespace engine
