/*
 * Turns hex colour text into float channels, collecting them in a local array so that a bad digit
 * leaves the caller's colour untouched.
 */
#include "engine/core/HexColor.h"

namespace engine {

namespace {

int Digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

bool HexColor::Parse(std::string_view text, Color& out) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return false;
  // Alpha stays 1 when only six digits are given.
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = Digit(text[i]), lo = Digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // "80" gives 8 * 16 + 0 = 128, so about 0.502.
    c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace engine
