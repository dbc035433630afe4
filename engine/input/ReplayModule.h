#pragma once

#include "engine/input/Replay.h"
#include "engine/runtime/Engine.h"

namespace engine {

/// Drives Input from a replay at the start of every frame (device input is ignored) and asks
/// the loop to stop after the frame of the replay's quit event.
class ReplayModule : public EngineModule {
 public:
  explicit ReplayModule(Replay replay) : _replay(std::move(replay)) {}
  void BeginFrame(uint64_t frameIndex) override;
  bool WantsQuit() const override { return _replay.quitReached(); }
  const Replay& replay() const { return _replay; }

 private:
  Replay _replay;
};

}  // namespace engine
