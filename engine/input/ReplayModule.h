#pragma once

#include "engine/input/Replay.h"
#include "engine/runtime/Engine.h"

namespace engine {

/// Drives Input from a replay at the start of every frame (device input is ignored) and asks
/// the loop to stop after the frame of the replay's quit event, or after `endFrame` when one
/// is set (a headless run without a frame count ends with its replay).
class ReplayModule : public EngineModule {
 public:
  explicit ReplayModule(Replay replay, int64_t endFrame = -1)
      : _replay(std::move(replay)), _endFrame(endFrame) {}
  void BeginFrame(uint64_t frameIndex) override;
  bool WantsQuit() const override;
  const Replay& replay() const { return _replay; }

 private:
  Replay _replay;
  int64_t _endFrame = -1;
  int64_t _frame = -1;
};

}  // namespace engine
