#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

/// Keys are named as the platform layer names them ("Right", "Space", "Left Shift"); the
/// input backend knows the list (engine/input/sdl/SdlKeyNames.cpp).
class KeyNames {
 public:
  /// True when `name` names a key (letter case does not matter).
  static bool IsKey(const std::string& name);
  /// The key's name as the platform writes it ("space" gives "Space"); an unknown name comes
  /// back as given.
  static std::string DisplayName(const std::string& name);
  /// Every key name the platform knows, in its own order (for errors and documents).
  static std::vector<std::string> All();
  /// Up to `count` known names close to `name` in spelling (within half its length), closest
  /// first.
  static std::vector<std::string> Closest(const std::string& name, size_t count = 3);
};

}  // namespace engine
