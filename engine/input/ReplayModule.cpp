/*
 * Each BeginFrame steps the replay and hands the result to Input; WantsQuit checks the quit event
 * and the frame limit, where a negative limit means none.
 */
#include "engine/input/ReplayModule.h"

#include "engine/core/Screen.h"

namespace engine {

void ReplayModule::BeginFrame(uint64_t frameIndex) {
  _frame = static_cast<int64_t>(frameIndex);
  Input::SetFrameState(_replay.Step(frameIndex, Screen::width(), Screen::height()));
}

bool ReplayModule::WantsQuit() const {
  return _replay.quitReached() || (_endFrame >= 0 && _frame >= _endFrame);
}

}  // namespace engine
