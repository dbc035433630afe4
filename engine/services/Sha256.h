#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// SHA-256 (FIPS 180-4); feed bytes with Update, then take Final once. Our own code rather than
/// a crypto library's: every start hashes the device identity, and loading and starting such a
/// library cost more than the rest of the hashing ever does.
class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  Sha256();

  void Update(std::span<const uint8_t> bytes);
  void Update(std::string_view text);
  /// The digest of everything fed so far; the object cannot be fed afterwards.
  Digest Final();

  static Digest Hash(std::span<const uint8_t> bytes);
  static Digest Hash(std::string_view text);
  /// HMAC-SHA256 (RFC 2104) of `message` under `key`.
  static Digest Hmac(std::string_view key, std::string_view message);
  /// Lower-case hexadecimal, 64 characters.
  static std::string ToHex(const Digest& digest);

  /// Whether blocks go through the processor's SHA instructions (when it has them and they are
  /// allowed); tests turn them off to check the portable rounds too.
  static bool UsesShaInstructions();
  static void AllowShaInstructions(bool allow);

 private:
  void Compress(const uint8_t* block);

  std::array<uint32_t, 8> _state;
  std::array<uint8_t, 64> _block{};
  size_t _used = 0;     ///< bytes waiting in _block
  uint64_t _total = 0;  ///< bytes fed so far
  bool _final = false;
};

/// Whether `a` and `b` are equal, in a time that depends on their length only (for secrets such
/// as signatures, which a comparison that stops at the first difference would leak).
bool ConstantTimeEqual(std::string_view a, std::string_view b);

/// Fills `out` from the system's cryptographic random source; false when there is none.
bool SecureRandomBytes(std::span<uint8_t> out);

}  // namespace engine
