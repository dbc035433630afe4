#pragma once

#include <string_view>

#include "engine/core/Math.h"

namespace engine {

/// Colours written as text: "#RRGGBB" or "#RRGGBBAA" (the '#' optional), two hex digits a
/// channel. The one parser of scene files, chamber sources and rich text.
class HexColor {
 public:
  /// False (and `out` unchanged) unless `text` is exactly 6 or 8 hex digits after the '#'.
  static bool Parse(std::string_view text, Color& out);
};

}  // namespace engine
