#include <SDL.h>

#include <algorithm>
#include <set>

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

std::vector<std::string> KeyNames::All() {
  std::vector<std::string> out;
  std::set<std::string> seen;
  // Scancode names need no keyboard (replays are read before the video system starts).
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    std::string name = SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
    if (!name.empty() && IsKey(name) && seen.insert(name).second) out.push_back(name);
  }
  return out;
}

namespace {

// Edit distance without regard to letter case, as key names are read.
size_t Distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                  std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> KeyNames::Closest(const std::string& name, size_t count) {
  // Names further off than half the typed name's length are no help.
  size_t limit = std::max<size_t>(1, name.size() / 2);
  std::vector<std::string> near;
  for (const std::string& n : All())
    if (Distance(name, n) <= limit) near.push_back(n);
  std::stable_sort(near.begin(), near.end(), [&](const std::string& x, const std::string& y) {
    return Distance(name, x) < Distance(name, y);
  });
  if (near.size() > count) near.resize(count);
  return near;
}

}  // namespace engine
