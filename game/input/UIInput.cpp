/*
 * Collects what on-screen controls write during a frame and answers button and axis queries from
 * it. The late step keeps that state as the previous one and starts an empty one, and presses and
 * releases are found by comparing the two.
 */
#include "game/input/UIInput.h"

namespace game {

QT_DEFINE_COMPONENT(UIInput)

void UIInput::Awake() {
  _singleton = this;
}

void UIInput::LateUpdate() {
  _previousState = _currentState;
  // Emptying the state is what ends a press: a control that stops writing reads as released next
  // frame.
  _currentState = State{};
}

void UIInput::InputPress(int button) {
  if (button == static_cast<int>(Button::A)) _currentState.a = true;
  if (button == static_cast<int>(Button::B)) _currentState.b = true;
}

void UIInput::InputMoveForward(int axis) {
  InputMove(axis, 1.0f);
}

void UIInput::InputMoveBackward(int axis) {
  InputMove(axis, -1.0f);
}

void UIInput::InputMove(int axis, float direction) {
  // The last write of a frame wins; forward and backward do not cancel out.
  if (axis == static_cast<int>(Axis::Movement)) _currentState.movement = direction;
}

bool UIInput::GetButton(Button button) {
  UIInput* s = singleton();
  return s && GetStateButton(s->_currentState, button);
}

bool UIInput::GetButtonDown(Button button) {
  UIInput* s = singleton();
  // A press written in frames 5 and 6 is down in 5 and up in 7. Read before the control writes in
  // frame 6, it would look released, so writers must run first.
  return s && GetStateButton(s->_currentState, button) &&
         !GetStateButton(s->_previousState, button);
}

bool UIInput::GetButtonUp(Button button) {
  UIInput* s = singleton();
  return s && GetStateButton(s->_previousState, button) &&
         !GetStateButton(s->_currentState, button);
}

float UIInput::GetAxis(Axis axis) {
  UIInput* s = singleton();
  return s ? GetStateAxis(s->_currentState, axis) : 0.0f;
}

bool UIInput::GetStateButton(const State& state, Button button) {
  switch (button) {
    case Button::A:
      return state.a;
    case Button::B:
      return state.b;
  }
  return false;
}

float UIInput::GetStateAxis(const State& state, Axis axis) {
  return axis == Axis::Movement ? state.movement : 0.0f;
}

}  // namespace game
