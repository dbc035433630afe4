#include "engine/input/ReplayModule.h"

#include "engine/core/Screen.h"

namespace engine {

void ReplayModule::BeginFrame(uint64_t frameIndex) {
  Input::SetFrameState(_replay.Step(frameIndex, Screen::width(), Screen::height()));
}

}  // namespace engine
