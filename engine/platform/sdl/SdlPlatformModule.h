#pragma once

#include <memory>

#include "engine/input/sdl/SdlInputSource.h"
#include "engine/runtime/Engine.h"

namespace engine {

class RenderDevice;

/// Polls SDL's events at the start of each frame: window close, F11 (fullscreen, remembered
/// in the "fullscreen" preference), and device input into Input unless a replay drives it.
class SdlPlatformModule : public EngineModule {
 public:
  /// `device` (not owned) takes the fullscreen toggles; it may be null.
  SdlPlatformModule(RenderDevice* device, bool deviceInput);
  void BeginFrame(uint64_t frameIndex) override;
  bool WantsQuit() const override { return _quit; }

 private:
  RenderDevice* _device;
  bool _deviceInput;
  bool _quit = false;
  std::unique_ptr<SdlInputSource> _input;
};

}  // namespace engine
