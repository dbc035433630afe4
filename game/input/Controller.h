#pragma once

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace game {

/// The hub between the input reader and everything that reacts to input. The player object
/// makes the one instance of a game scene and shares it (std::shared_ptr) with the reader,
/// the camera and every biped. Screen positions are pixels, origin bottom-left.
class Controller {
 public:
  /// Gates Move, Jump and Rotate (never touch); false until the flock has spawned.
  bool AllowMovement = false;

  engine::Event<engine::Vector2> OnTouch;      ///< a touch is held this frame
  engine::Event<engine::Vector2> OnTouchDown;  ///< a touch began this frame
  engine::Event<engine::Vector2> OnTouchUp;    ///< a touch ended this frame
  engine::Event<float> OnRotate;               ///< +1 or -1 quarter turns
  engine::Event<> OnJump;
  engine::Event<> OnJumpHeldBack;  ///< jump pressed while movement is not allowed
  engine::Event<float> OnMove;     ///< -1..1 every frame movement is allowed; 0 for none

  /// Stores the touch (z ignored) and raises OnTouch.
  void Touch(engine::Vector3 position);
  void TouchDown();
  void TouchUp();
  void Move(float direction);
  void Jump();
  /// Raises OnRotate with the sign of the most recent non-zero movement.
  void Rotate();
  /// Start of every frame's input pass: this frame's touch becomes last frame's.
  void ClearValues();

  engine::Vector2 TouchPosition() const { return _touchPosition; }
  engine::Vector2 TouchDownPosition() const { return _touchDownPosition; }
  engine::Vector2 TouchUpPosition() const { return _touchUpPosition; }
  bool TouchHasMoved() const { return !(_touchPosition == _lastFrameTouchPosition); }
  /// Unit vector from where the touch began toward where it is, or zero when they coincide.
  engine::Vector2 TouchDirectionFromOrigin() const;
  /// +1 or -1: the side the flock last walked toward.
  float RecentMoveDirection() const { return _recentMoveDirection; }

 private:
  engine::Vector2 _lastFrameTouchPosition;
  engine::Vector2 _touchPosition;
  engine::Vector2 _touchDownPosition;
  engine::Vector2 _touchUpPosition;
  float _recentMoveDirection = 1.0f;
};

}  // namespace game
