#include "engine/services/Sha256.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

constexpr uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t Rotr(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

Sha256::Sha256()
    : _state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::Compress(const uint8_t* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 |
           uint32_t{block[4 * i + 2]} << 8 | uint32_t{block[4 * i + 3]};
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3], e = _state[4], f = _state[5],
           g = _state[6], h = _state[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
    uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  _state[0] += a;
  _state[1] += b;
  _state[2] += c;
  _state[3] += d;
  _state[4] += e;
  _state[5] += f;
  _state[6] += g;
  _state[7] += h;
}

void Sha256::Update(std::span<const uint8_t> bytes) {
  assert(!_final);
  // An empty piece may have no storage at all, which memcpy must never be given.
  if (bytes.empty()) return;
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  _total += n;
  if (_used > 0) {
    size_t take = std::min(n, _block.size() - _used);
    std::memcpy(_block.data() + _used, p, take);
    _used += take;
    p += take;
    n -= take;
    if (_used < _block.size()) return;
    Compress(_block.data());
    _used = 0;
  }
  for (; n >= 64; p += 64, n -= 64) Compress(p);
  if (n > 0) std::memcpy(_block.data(), p, n);
  _used = n;
}

void Sha256::Update(std::string_view text) {
  Update(Bytes(text));
}

Sha256::Digest Sha256::Final() {
  assert(!_final);
  const uint64_t bits = _total * 8;
  // A one bit, zeros up to 56 bytes into the last block, then the length in bits.
  _block[_used++] = 0x80;
  if (_used > 56) {
    std::fill(_block.begin() + static_cast<ptrdiff_t>(_used), _block.end(), 0);
    Compress(_block.data());
    _used = 0;
  }
  std::fill(_block.begin() + static_cast<ptrdiff_t>(_used), _block.begin() + 56, 0);
  for (int i = 0; i < 8; ++i) _block[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  Compress(_block.data());
  _final = true;
  Digest d{};
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) d[4 * i + k] = static_cast<uint8_t>(_state[i] >> (24 - 8 * k));
  return d;
}

Sha256::Digest Sha256::Hash(std::span<const uint8_t> bytes) {
  Sha256 h;
  h.Update(bytes);
  return h.Final();
}

Sha256::Digest Sha256::Hash(std::string_view text) {
  return Hash(Bytes(text));
}

Sha256::Digest Sha256::Hmac(std::string_view key, std::string_view message) {
  std::array<uint8_t, 64> block{};
  if (key.size() > block.size()) {
    Digest k = Hash(key);
    std::copy(k.begin(), k.end(), block.begin());
  } else {
    std::copy(key.begin(), key.end(), block.begin());
  }
  std::array<uint8_t, 64> pad;
  for (size_t i = 0; i < pad.size(); ++i) pad[i] = block[i] ^ 0x36;
  Sha256 inner;
  inner.Update(pad);
  inner.Update(message);
  Digest innerDigest = inner.Final();
  for (size_t i = 0; i < pad.size(); ++i) pad[i] = block[i] ^ 0x5c;
  Sha256 outer;
  outer.Update(pad);
  outer.Update(innerDigest);
  return outer.Final();
}

std::string Sha256::ToHex(const Digest& digest) {
  static const char* DIGITS = "0123456789abcdef";
  std::string s;
  s.reserve(digest.size() * 2);
  for (uint8_t b : digest) {
    s.push_back(DIGITS[b >> 4]);
    s.push_back(DIGITS[b & 15]);
  }
  return s;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Volatile, so that the compiler cannot turn the sum back into an early exit.
  volatile uint8_t diff = 0;
  for (size_t i = 0; i < a.size(); ++i)
    diff = static_cast<uint8_t>(diff | (static_cast<uint8_t>(a[i]) ^ static_cast<uint8_t>(b[i])));
  return diff == 0;
}

bool SecureRandomBytes(std::span<uint8_t> out) {
  // getentropy gives at most 256 bytes a call; the kernel's source (the browser's in a page)
  // never runs short once the system has started.
  constexpr size_t MAX_CALL = 256;
  for (size_t at = 0; at < out.size();) {
    size_t n = std::min(MAX_CALL, out.size() - at);
    if (::getentropy(out.data() + at, n) != 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += n;
  }
  return true;
}

}  // namespace engine
