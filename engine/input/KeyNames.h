#pragma once

#include <string>

namespace engine {

/// Keys are named as the platform layer names them ("Right", "Space", "Left Shift"); the
/// input backend knows the list (engine/input/sdl/SdlKeyNames.cpp).
class KeyNames {
 public:
  /// True when `name` names a key (letter case does not matter).
  static bool IsKey(const std::string& name);
};

}  // namespace engine
