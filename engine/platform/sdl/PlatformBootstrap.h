#pragma once

#include "engine/runtime/Options.h"

namespace engine {

/// Adds the presentation to the engine for the command line's mode: --no-render gets the
/// null drawing device, silent audio and no SDL at all; --headless draws into an offscreen
/// target; otherwise a window. Also loads the input settings and the replay. The engine's first
/// start-up step; returns an exit code to stop, or -1.
class PlatformBootstrap {
 public:
  static int Setup(const Options& o);
};

}  // namespace engine
