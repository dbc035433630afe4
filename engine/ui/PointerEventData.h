#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;

/// What the event system knows about one pointer when it sends an event.
struct PointerEventData {
  static constexpr int MOUSE_POINTER_ID = -1;

  int pointerId = MOUSE_POINTER_ID;  ///< -1 the mouse, else the touch's finger id
  Vector2 position;                  ///< screen pixels, origin bottom-left
  Vector2 delta;                     ///< movement since the last frame, pixels
  Vector2 pressPosition;             ///< where the pointer went down
  Vector2 scrollDelta;               ///< wheel steps this frame (y > 0 away from the user)
  bool pressed = false;              ///< the button or finger is down
  bool dragging = false;
  GameObject* pointerEnter = nullptr;           ///< object under the pointer (the hit), or null
  GameObject* pointerPress = nullptr;           ///< object that received the down, or null
  GameObject* pointerDrag = nullptr;            ///< object receiving drag events, or null
  GameObject* pointerCurrentRaycast = nullptr;  ///< the graphic's object hit this frame
};

}  // namespace engine
