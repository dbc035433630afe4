#include <SDL.h>

#include "engine/input/KeyNames.h"

namespace engine {

bool KeyNames::IsKey(const std::string& name) {
  return SDL_GetKeyFromName(name.c_str()) != SDLK_UNKNOWN;
}

}  // namespace engine
