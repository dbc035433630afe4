/*
 * Keeps two frames of state for each pad and mixes timed rumble requests into one motor strength
 * per pad. The static queries go through Live, which advances the states on the first request of a
 * frame, so readers need not wait for this object's own step. Each advance sums the rumble first,
 * then shifts the pad states and sends the strengths out. Button edges come from comparing the
 * current state with the previous one.
 */
#include "game/input/XboxInput.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace game {

QT_DEFINE_COMPONENT(XboxInput)

XboxInput::Vibration::Vibration(int controllerID, float intensity_, float duration)
    : controllerId(controllerID),
      intensity(intensity_),
      startTime(engine::Time::time()),
      killTime(engine::Time::time() + duration) {}

void XboxInput::Awake() {
  // A later instance leaves before it can replace the handle, so the first one keeps its pad
  // states and rumble requests across scene loads.
  if (singleton() && singleton() != this) {
    Destroy(gameObject());
    return;
  }
  _singleton = this;
  gameObject()->DontDestroyOnLoad();
  _gamePadStates = {};
  _controllerVibrations = {};
}

void XboxInput::Update() {
  // A duplicate awaiting destruction must not poll the pads or drive the motors.
  if (singleton() == this) AdvanceFrame();
}

void XboxInput::AdvanceFrame() {
  // A second advance in one frame would copy the current state over the previous one, and a button
  // pressed this frame would no longer show as down.
  if (_advancedFrame == engine::Time::frameCount()) return;
  _advancedFrame = engine::Time::frameCount();
  // The sums must be ready before UpdateStates, which sends them to the motors.
  UpdateVibrations();
  UpdateStates();
}

void XboxInput::UpdateVibrations() {
  _controllerVibrations = {};
  float now = engine::Time::time();
  for (size_t i = 0; i < _vibrations.size();) {
    const Vibration& v = _vibrations[i];
    int pad = v.controllerId;
    if (pad >= 0 && pad < PAD_COUNT) {
      float span = v.killTime - v.startTime;
      // A zero-length request (against the contract) would divide by zero: it counts as spent.
      float fraction = span > 0.0f ? (v.killTime - now) / span : 0.0f;
      // A request of intensity 0.8 running from 10 s to 12 s has a fraction of 0.25 left at 11.5 s
      // and adds 0.2. Requests for the same pad add up.
      _controllerVibrations[pad] += fraction * v.intensity;
    }
    // Erasing moves the next request into this index, so the index advances only when nothing was
    // removed.
    if (now >= v.killTime)
      _vibrations.erase(_vibrations.begin() + static_cast<long>(i));
    else
      ++i;
  }
}

void XboxInput::UpdateStates() {
  connectedControllerCount = 0;
  for (int i = 0; i < PAD_COUNT; ++i) {
    GamePadStates& s = _gamePadStates[i];
    // Has to happen before the new reading replaces the current state.
    s.PreviousState = s.CurrentState;
    s.CurrentState = engine::Input::GetGamePad(i);
    if (s.CurrentState.connected) ++connectedControllerCount;
    // Two requests at 0.7 and 0.6 sum to 1.3 and are sent as 1. The strength is sent every frame,
    // so a pad with no requests left is set back to 0.
    float strength = std::min(_controllerVibrations[i], 1.0f);
    engine::Input::SetVibration(i, strength, strength);
  }
}

XboxInput* XboxInput::Live() {
  XboxInput* x = singleton();
  // An instance already marked for destruction still answers, but from the states it last read.
  if (x && !x->IsDestroyRequested()) x->AdvanceFrame();
  return x;
}

bool XboxInput::IsConnected(int gamePad) {
  XboxInput* x = Live();
  return x && x->_gamePadStates[gamePad].CurrentState.connected;
}

bool XboxInput::GetButton(int gamePad, Button button) {
  XboxInput* x = Live();
  return x && GetButtonState(x->_gamePadStates[gamePad].CurrentState, gamePad, button);
}

bool XboxInput::GetButtonDown(int gamePad, Button button) {
  XboxInput* x = Live();
  if (!x) return false;
  const GamePadStates& s = x->_gamePadStates[gamePad];
  // Down means held now and not in the previous frame, so it is true for one frame per press.
  return GetButtonState(s.CurrentState, gamePad, button) &&
         !GetButtonState(s.PreviousState, gamePad, button);
}

bool XboxInput::GetButtonUp(int gamePad, Button button) {
  XboxInput* x = Live();
  if (!x) return false;
  const GamePadStates& s = x->_gamePadStates[gamePad];
  return GetButtonState(s.PreviousState, gamePad, button) &&
         !GetButtonState(s.CurrentState, gamePad, button);
}

bool XboxInput::GetButtonState(const engine::GamePadState& s, int gamePad, Button button) {
  (void)gamePad;
  switch (button) {
    case Button::Guide:
      return s.guide;
    case Button::Start:
      return s.start;
    case Button::Back:
      return s.back;
    case Button::A:
      return s.a;
    case Button::B:
      return s.b;
    case Button::X:
      return s.x;
    case Button::Y:
      return s.y;
    case Button::LB:
      return s.leftShoulder;
    case Button::RB:
      return s.rightShoulder;
    case Button::LeftStick:
      return s.leftStick;
    case Button::RightStick:
      return s.rightStick;
    case Button::DpadUp:
      return s.dpadUp;
    case Button::DpadDown:
      return s.dpadDown;
    case Button::DpadLeft:
      return s.dpadLeft;
    case Button::DpadRight:
      return s.dpadRight;
    case Button::RightTrigger:
      // A trigger used as a button must be pulled past the dead space; exactly 0.1215 does not
      // count. GetAxis returns the raw value without this limit.
      return s.rightTrigger > TRIGGER_DEAD_SPACE;
    case Button::LeftTrigger:
      return s.leftTrigger > TRIGGER_DEAD_SPACE;
  }
  return false;
}

float XboxInput::GetAxis(int gamePad, Axis axis) {
  XboxInput* x = Live();
  if (!x) return 0.0f;
  const engine::GamePadState& s = x->_gamePadStates[gamePad].CurrentState;
  switch (axis) {
    case Axis::LeftStickX:
      return s.leftStickAxis.x;
    case Axis::LeftStickY:
      return s.leftStickAxis.y;
    case Axis::RightStickX:
      return s.rightStickAxis.x;
    case Axis::RightStickY:
      return s.rightStickAxis.y;
    case Axis::LeftTrigger:
      return s.leftTrigger;
    case Axis::RightTrigger:
      return s.rightTrigger;
    case Axis::LeftStickOrDpadX: {
      // Left and right held together cancel to 0. With the stick at 0.4 and d-pad right held, the
      // sum 1.4 is limited to 1.
      float dpad = (s.dpadRight ? 1.0f : 0.0f) - (s.dpadLeft ? 1.0f : 0.0f);
      return std::clamp(s.leftStickAxis.x + dpad, -1.0f, 1.0f);
    }
  }
  return 0.0f;
}

engine::Vector2 XboxInput::GetDirection(int gamePad, Direction direction) {
  XboxInput* x = Live();
  if (!x) return {0, 0};
  const engine::GamePadState& s = x->_gamePadStates[gamePad].CurrentState;
  switch (direction) {
    case Direction::LeftStick:
      return s.leftStickAxis;
    case Direction::RightStick:
      return s.rightStickAxis;
    // Here left wins over right and up over down when both are held. Diagonals are not normalized:
    // up with right gives (1, -1).
    case Direction::Dpad: {
      // The pad's y points down here, unlike the sticks'.
      float dx = s.dpadLeft ? -1.0f : (s.dpadRight ? 1.0f : 0.0f);
      float dy = s.dpadUp ? -1.0f : (s.dpadDown ? 1.0f : 0.0f);
      return {dx, dy};
    }
  }
  return {0, 0};
}

void XboxInput::ClearControllerVibrations(int controllerId) {
  // The motor keeps its last strength until the next advance sums the remaining requests.
  std::erase_if(_vibrations, [&](const Vibration& v) { return v.controllerId == controllerId; });
}

}  // namespace game
