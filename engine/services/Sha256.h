#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// SHA-256 over OpenSSL's EVP interface; feed bytes with Update, then take Final once.
class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(std::span<const uint8_t> bytes);
  void Update(std::string_view text);
  /// The digest of everything fed so far; the object cannot be fed afterwards.
  Digest Final();

  static Digest Hash(std::span<const uint8_t> bytes);
  static Digest Hash(std::string_view text);
  /// Lower-case hexadecimal, 64 characters.
  static std::string ToHex(const Digest& digest);

 private:
  void* _ctx;  ///< EVP_MD_CTX, kept opaque so that OpenSSL stays out of this header
  bool _final = false;
};

}  // namespace engine
