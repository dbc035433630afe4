#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

/// UTF-8 helpers for text editing: positions are counted in code points.
class Utf8 {
 public:
  /// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
  /// above U+10FFFF.
  static bool IsValid(const std::string& s);
  /// Code points in valid UTF-8.
  static size_t Length(const std::string& s);
  /// Byte offset of code point `index` (clamped to the end).
  static size_t ByteOffset(const std::string& s, size_t index);
  /// The first `count` code points.
  static std::string Prefix(const std::string& s, size_t count);
  /// Bytes of the sequence that `lead` begins (1 for a byte that cannot begin one).
  static size_t SequenceLength(unsigned char lead);
};

}  // namespace engine
