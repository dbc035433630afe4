#pragma once

#include <cstdint>

namespace engine {

/// The engine's shared xorshift128 generator. Its whole state is four 32-bit words, which can
/// be read and replaced as a whole.
class Random {
 public:
  struct State {
    int32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    bool operator==(const State&) const = default;
  };

  static State state() { return _state; }
  static void SetState(State s) { _state = s; }
  /// Seeds the four words from one integer (each word from the previous by the
  /// 1812433253 multiplier step).
  static void InitState(int32_t seed);
  /// Back to the state a program has before anything seeded it (for a fresh world in tests).
  static void Reset();

  /// Next raw 32-bit value (one xorshift128 step).
  static uint32_t NextUInt();
  /// Integer in [min, max) (max excluded); min itself when the bounds are equal; in (max, min]
  /// when max < min. Always advances the state by one step.
  static int32_t Range(int32_t min, int32_t max);
  /// Real in [min, max], both ends included.
  static float Range(float min, float max);
  /// Real in [0, 1], both ends included.
  static float value();

 private:
  static State _state;
};

}  // namespace engine
