/*
 * Appends little-endian integers, floats, strings and raw bytes to one growing vector. The
 * appending calls return the same object, so a whole stream reads as one chain. Values are not
 * checked against the format, which lets tests build broken streams as easily as valid ones.
 */
#pragma once

// Builds MS-NRBF byte streams by hand for the reader and writer tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_nrbf {

class Bytes {
 public:
  Bytes& u8(uint8_t b) {
    data.push_back(b);
    return *this;
  }
  Bytes& i32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  Bytes& f32(float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i32(i);
  }
  /// A LengthPrefixedString.
  Bytes& str(const std::string& s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    // Seven bits go out per byte, lowest first, and 0x80 says that more follow: a size of 300
    // becomes AC 02. The condition comes last so that an empty string still writes its single 00.
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      data.push_back(b);
    } while (n);
    data.insert(data.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& raw(const std::vector<uint8_t>& b) {
    data.insert(data.end(), b.begin(), b.end());
    return *this;
  }
  /// 00 01000000 FFFFFFFF 01000000 00000000
  Bytes& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
  Bytes& library(int32_t id, const std::string& name) { return u8(12).i32(id).str(name); }
  Bytes& end() { return u8(11); }

  std::vector<uint8_t> data;
};

}  // namespace testing_nrbf
