#include "engine/platform/sdl/SdlPlatformModule.h"

#include <SDL.h>

#include "engine/core/Prefs.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderDevice.h"

namespace engine {

SdlPlatformModule::SdlPlatformModule(RenderDevice* device, bool deviceInput)
    : _device(device), _deviceInput(deviceInput) {
  if (_deviceInput) _input = std::make_unique<SdlInputSource>();
}

void SdlPlatformModule::BeginFrame(uint64_t frameIndex) {
  // The first frame reaches the screen without waiting for the pads (as for the sound
  // device); opened before this frame's poll, the pads plugged in deliver their arrival in it.
  if (_input && frameIndex >= 1) _input->OpenControllers();
  if (_input) _input->BeginPoll();
  // The settings screen stores the choice itself; here it only reaches the window.
  if (int request = Screen::TakeFullScreenRequest(); request >= 0 && _device)
    _device->SetFullscreen(request == 1);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) _quit = true;
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11 && _device) {
      bool full = !_device->fullscreen();
      _device->SetFullscreen(full);
      Prefs::SetInt("fullscreen", _device->fullscreen() ? 1 : 0);
    }
    if (_input) _input->HandleEvent(e);
  }
  if (_input) {
    Input::SetFrameState(_input->BuildFrame());
    _input->ApplyRumble();
  }
}

}  // namespace engine
