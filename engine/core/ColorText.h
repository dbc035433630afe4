#pragma once

#include <string>

#include "engine/core/Math.h"

namespace engine {

/// Colours written as text.
class ColorText {
 public:
  /// Red, green, blue and alpha, each the integer part of channel x 255 as two upper-case
  /// hexadecimal digits ("FF0000FF" for opaque red); channels outside 0..1 are held to it.
  static std::string Argb(Color color);
};

}  // namespace engine
