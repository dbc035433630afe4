#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

/// Turns finger (or mouse button) downs, moves and ups into the frame's touch list with
/// phases: Began on the first frame, Moved / Stationary while held, Ended on the frame of the
/// release (a touch that went down and up between two frames shows Began, then Ended on the
/// next frame, so no tap is lost). Finger ids are the smallest free numbers from 0.
class TouchTracker {
 public:
  /// `source` identifies the finger across events (any value, e.g. SDL's finger id).
  void Down(int64_t source, Vector2 position);
  void Move(int64_t source, Vector2 position);
  void Up(int64_t source, Vector2 position);
  /// Ends every touch (focus lost, replay start).
  void CancelAll();
  /// This frame's touches, by finger id; call once per frame after the events.
  std::vector<Touch> Frame();
  bool IsDown(int64_t source) const;
  /// Touches held (not yet reported as ended) from sources other than `except`.
  int CountOthers(int64_t except) const;

 private:
  struct Finger {
    int fingerId = 0;
    Vector2 position, reported;
    bool reportedOnce = false;
    bool up = false;
  };
  int FreeId() const;
  std::map<int64_t, Finger> _fingers;
};

}  // namespace engine
