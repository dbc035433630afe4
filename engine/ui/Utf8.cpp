/*
 * Validates UTF-8 and measures or cuts it by code points. Only IsValid examines continuation
 * bytes; the other functions step from lead byte to lead byte with SequenceLength, so their counts
 * hold for text that IsValid accepts.
 */
#include "engine/ui/Utf8.h"

namespace engine {

size_t Utf8::SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  // Never 0, so the loops that step by this length always advance.
  return 1;
}

bool Utf8::IsValid(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp, min;
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the two-byte minimum 0x80, and are refused as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

size_t Utf8::Length(const std::string& s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); i += SequenceLength(static_cast<unsigned char>(s[i]))) ++count;
  return count;
}

size_t Utf8::ByteOffset(const std::string& s, size_t index) {
  size_t i = 0;
  while (index > 0 && i < s.size()) {
    i += SequenceLength(static_cast<unsigned char>(s[i]));
    --index;
  }
  // A sequence cut short can step past the end.
  return i < s.size() ? i : s.size();
}

std::string Utf8::Prefix(const std::string& s, size_t count) {
  return s.substr(0, ByteOffset(s, count));
}

}  // namespace engine
