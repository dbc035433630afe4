/*
 * Hashes data with SHA-256, in pieces or in one call, and builds HMAC on it, with hex text, a
 * constant-time comparison and random bytes beside it. Update collects input into 64-byte blocks,
 * Compress folds each full block into _state, and Final pads the rest and reads the digest out of
 * _state. Compress picks between portable code and the x86 SHA instructions, which leave _state in
 * the same form. An object yields one digest: Update and Final assert that Final has not run yet.
 */
#include "engine/services/Sha256.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

// The processor's SHA instructions do a block in a fraction of the time the portable rounds take;
// a save hashes its whole file at every coin, and the browser build has no such instructions.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__EMSCRIPTEN__)
#include <cpuid.h>
#include <immintrin.h>
#define QT_SHA256_X86 1
#else
#define QT_SHA256_X86 0
#endif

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

// n must be from 1 to 31, since a shift by 32 is undefined; the calls here use 2 to 25.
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

namespace {

void CompressPortable(uint32_t* state, const uint8_t* block) {
  uint32_t w[64];
  // Words are read big-endian whatever the host: bytes 61 62 63 80 become 0x61626380.
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 |
           uint32_t{block[4 * i + 2]} << 8 | uint32_t{block[4 * i + 3]};
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5],
           g = state[6], h = state[7];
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
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

#if QT_SHA256_X86
// Four rounds per step on the state as the instructions hold it (A B E F and C D G H, lanes
// named from the highest down); the message words for the step four ahead are made in the slot
// this step has just used.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressWithShaInstructions(uint32_t* state,
                                                                             const uint8_t* block) {
  // Reverses the bytes within each 32-bit lane, as the message words are big-endian and the load
  // is little-endian.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  // These shuffles turn the a-to-h order of memory into the two register layouts; the ones after
  // the loop undo them.
  __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  const __m128i abefBefore = abef, cdghBefore = cdgh;
  __m128i w[4];
  for (int i = 0; i < 4; ++i)
    w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)),
                            byteSwap);
  for (int step = 0; step < 16; ++step) {
    __m128i wk =
        _mm_add_epi32(w[step & 3], _mm_loadu_si128(reinterpret_cast<const __m128i*>(K + 4 * step)));
    // Each instruction does two rounds and returns the new A B E F, while the old A B E F serves
    // as the new C D G H. The two variables therefore swap roles after the first call and swap
    // back after the second, whose words are moved down because only the low two lanes are read.
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));
    // Sixteen words come from the block and twelve steps make four more each, which gives the 64
    // the rounds use; step 0 turns words 0 to 3 into 16 to 19.
    if (step < 12) {
      __m128i next = _mm_sha256msg1_epu32(w[step & 3], w[(step + 1) & 3]);
      next = _mm_add_epi32(next, _mm_alignr_epi8(w[(step + 3) & 3], w[(step + 2) & 3], 4));
      w[step & 3] = _mm_sha256msg2_epu32(next, w[(step + 3) & 3]);
    }
  }
  abef = _mm_add_epi32(abef, abefBefore);
  cdgh = _mm_add_epi32(cdgh, cdghBefore);
  __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

bool ProcessorHasShaInstructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  // All three instruction sets are required because the routine is compiled for them and would
  // fault on a processor without one.
  const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return ssse3 && sse41 && (b & (1u << 29));
}
#else
bool ProcessorHasShaInstructions() {
  return false;
}
#endif

bool g_allowShaInstructions = true;

// The processor is asked once, but the switch is read for every block. It can turn the
// instructions off, not force them on where they are absent.
bool UseShaInstructions() {
  static const bool present = ProcessorHasShaInstructions();
  return present && g_allowShaInstructions;
}

}  // namespace

void Sha256::Compress(const uint8_t* block) {
#if QT_SHA256_X86
  if (UseShaInstructions()) return CompressWithShaInstructions(_state.data(), block);
#endif
  CompressPortable(_state.data(), block);
}

bool Sha256::UsesShaInstructions() {
  return UseShaInstructions();
}

void Sha256::AllowShaInstructions(bool allow) {
  g_allowShaInstructions = allow;
}

void Sha256::Update(std::span<const uint8_t> bytes) {
  assert(!_final);
  // An empty piece may have no storage at all, which memcpy must never be given.
  if (bytes.empty()) return;
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  _total += n;
  // _used stays below 64 between calls. With 60 bytes held and 10 more arriving, 4 fill the block,
  // which is compressed, and 6 start the next one.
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
  // The length needs the last 8 bytes. After 55 bytes of input the marker brings _used to 56 and
  // one block is enough; after 56 it is 57, so this block is zero-filled and compressed and the
  // length goes into another.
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
  // The key must fill exactly one block: 64 bytes are used as they stand, 65 are hashed to 32, and
  // what is left of the block stays zero.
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
    // High half first, so 0x0f gives "0f" with its leading zero.
    s.push_back(DIGITS[b >> 4]);
    s.push_back(DIGITS[b & 15]);
  }
  return s;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  // Different lengths return at once; for equal ones the loop runs to the end wherever the texts
  // differ.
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
  // A request for 600 bytes takes calls of 256, 256 and 88. An interrupted call is repeated at the
  // same place; any other error returns false with out perhaps partly filled, so the caller must
  // not use it.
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
