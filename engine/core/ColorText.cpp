/*
 * Writes a colour as eight hexadecimal digits, cutting fractions off: a channel of 0.5 becomes
 * 127, written "7F".
 */
#include "engine/core/ColorText.h"

#include <algorithm>

namespace engine {

std::string ColorText::Argb(Color color) {
  static const char* DIGITS = "0123456789ABCDEF";
  std::string out;
  for (float channel : {color.r, color.g, color.b, color.a}) {
    int v = static_cast<int>(std::clamp(channel, 0.0f, 1.0f) * 255.0f);
    out += DIGITS[v / 16];
    out += DIGITS[v % 16];
  }
  return out;
}

}  // namespace engine
