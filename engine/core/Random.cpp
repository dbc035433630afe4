#include "engine/core/Random.h"

#include <cmath>

namespace engine {

namespace {

constexpr uint32_t SEED_MULTIPLIER = 1812433253u;
// The frame loop reseeds the generator at start-up; this only makes draws before that defined.
constexpr int32_t DEFAULT_SEED = 0x5EED;

constexpr Random::State SeededState(int32_t seed) {
  uint32_t s0 = static_cast<uint32_t>(seed);
  uint32_t s1 = s0 * SEED_MULTIPLIER + 1u;
  uint32_t s2 = s1 * SEED_MULTIPLIER + 1u;
  uint32_t s3 = s2 * SEED_MULTIPLIER + 1u;
  return {static_cast<int32_t>(s0), static_cast<int32_t>(s1), static_cast<int32_t>(s2),
          static_cast<int32_t>(s3)};
}

}  // namespace

// Constant-initialised: it draws the same numbers before main has seeded it.
constinit Random::State Random::_state = SeededState(DEFAULT_SEED);

void Random::InitState(int32_t seed) {
  _state = SeededState(seed);
}

void Random::Reset() {
  _state = SeededState(DEFAULT_SEED);
}

uint32_t Random::NextUInt() {
  uint32_t s0 = static_cast<uint32_t>(_state.s0);
  uint32_t s3 = static_cast<uint32_t>(_state.s3);
  uint32_t t = s0 ^ (s0 << 11);
  _state.s0 = _state.s1;
  _state.s1 = _state.s2;
  _state.s2 = _state.s3;
  s3 = s3 ^ (s3 >> 19) ^ t ^ (t >> 8);
  _state.s3 = static_cast<int32_t>(s3);
  return s3;
}

int32_t Random::Range(int32_t min, int32_t max) {
  uint32_t r = NextUInt();
  // Unsigned arithmetic: the span of the full int32 range (0xFFFFFFFF) does not fit an int32.
  uint32_t umin = static_cast<uint32_t>(min), umax = static_cast<uint32_t>(max);
  if (max > min) return static_cast<int32_t>(umin + r % (umax - umin));
  if (max < min) return static_cast<int32_t>(umin - r % (umin - umax));
  return min;
}

float Random::Range(float min, float max) {
  constexpr uint32_t MANTISSA_MASK = 0x7FFFFFu;
  uint32_t bits = NextUInt() & MANTISSA_MASK;
  // Both ends are exact: bits 0 gives min, all ones gives max.
  if (bits == MANTISSA_MASK) return max;
  float t = static_cast<float>(bits) / static_cast<float>(MANTISSA_MASK);
  float span = max - min;
  // The weighted form cannot overflow when the span itself does (e.g. -FLT_MAX..FLT_MAX).
  float r = std::isfinite(span) ? min + span * t : t * max + (1.0f - t) * min;
  // Rounding must not carry the result past the far end.
  float lo = min < max ? min : max, hi = min < max ? max : min;
  return r < lo ? lo : (r > hi ? hi : r);
}

float Random::value() {
  return Range(0.0f, 1.0f);
}

}  // namespace engine
