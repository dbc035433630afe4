/*
 * Calls the frame function until it returns false, then returns finish's result.
 */
#include "engine/platform/MainLoop.h"

namespace engine {

int MainLoop::Run(std::function<bool()> frame, std::function<int()> finish) {
  while (frame()) {
  }
  return finish();
}

bool MainLoop::OwnedByHost() {
  return false;
}

}  // namespace engine
