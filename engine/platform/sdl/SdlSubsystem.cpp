#include "engine/platform/sdl/SdlSubsystem.h"

#include <SDL.h>

namespace engine {

SdlSubsystem::SdlSubsystem(uint32_t flags) : _flags(flags) {
  _ok = SDL_InitSubSystem(flags) == 0;
  if (!_ok) _error = SDL_GetError();
}

SdlSubsystem::~SdlSubsystem() {
  if (!_ok) return;
  SDL_QuitSubSystem(_flags);
  // The last user shuts SDL down whole, so no thread or allocation outlives the program.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace engine
