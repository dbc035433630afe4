/*
 * Stores touch positions and turns the reader's calls into events. Positions are stored even when
 * nobody listens, while walking, jumping and turning also depend on AllowMovement.
 */
#include "game/input/Controller.h"

namespace game {

void Controller::Touch(engine::Vector3 position) {
  _touchPosition = position.xy();
  if (OnTouch.HasHandlers()) OnTouch.Invoke(_touchPosition);
}

void Controller::TouchDown() {
  // Copies the position that Touch stored, so Touch has to run first in the frame.
  _touchDownPosition = _touchPosition;
  if (OnTouchDown.HasHandlers()) OnTouchDown.Invoke(_touchDownPosition);
}

void Controller::TouchUp() {
  _touchUpPosition = _touchPosition;
  if (OnTouchUp.HasHandlers()) OnTouchUp.Invoke(_touchUpPosition);
}

void Controller::Move(float direction) {
  // Returning here also leaves the remembered direction alone, so a later Rotate follows the last
  // walk that was passed on.
  if (!OnMove.HasHandlers() || !AllowMovement) return;
  if (direction != 0.0f) _recentMoveDirection = direction > 0.0f ? 1.0f : -1.0f;
  // Zero is passed on too: it is what stops the bipeds walking.
  OnMove.Invoke(direction);
}

void Controller::Jump() {
  if (!AllowMovement) {
    if (OnJumpHeldBack.HasHandlers()) OnJumpHeldBack.Invoke();
    return;
  }
  if (OnJump.HasHandlers()) OnJump.Invoke();
}

void Controller::Rotate() {
  if (OnRotate.HasHandlers() && AllowMovement) OnRotate.Invoke(_recentMoveDirection);
}

void Controller::ClearValues() {
  // Saved before the reset, or TouchHasMoved would compare against zero.
  _lastFrameTouchPosition = _touchPosition;
  _touchPosition = {0, 0};
}

engine::Vector2 Controller::TouchDirectionFromOrigin() const {
  if (_touchPosition == _touchDownPosition) return {0, 0};
  return (_touchPosition - _touchDownPosition).Normalized();
}

}  // namespace game
