#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/Replay.h"

namespace engine {

/// The input of frame after frame as replay events: what changed since the frame before
/// (touches down, moved and up at the exact pixels, keys and pad buttons down and up, pad axes
/// moved). Replaying the events gives the same input frame for frame.
class InputEventLog {
 public:
  /// Adds the current frame's input as its source gave it (Input::givenFrameState()) as the
  /// events of `frame`.
  void Capture(int64_t frame);
  /// Starts afresh, as if nothing were held.
  void Clear();
  const std::vector<Replay::Event>& events() const { return _events; }

 private:
  void Add(int64_t frame, Replay::Event e);

  std::vector<Replay::Event> _events;
  std::set<std::string> _keys;
  std::set<int> _fingers;
  GamePadState _pads[4];
};

}  // namespace engine
