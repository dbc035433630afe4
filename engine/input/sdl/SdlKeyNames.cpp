#include <SDL.h>

#include "engine/input/KeyNames.h"

namespace engine {

bool KeyNames::IsKey(const std::string& name) {
  return SDL_GetKeyFromName(name.c_str()) != SDLK_UNKNOWN;
}

std::string KeyNames::DisplayName(const std::string& name) {
  SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
  if (key == SDLK_UNKNOWN) return name;
  return SDL_GetKeyName(key);
}

}  // namespace engine
