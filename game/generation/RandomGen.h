#pragma once

#include <cstdint>
#include <string>

namespace engine {
class FieldVisitor;
}

namespace game {

/// A generator whose whole state is four words that can be stored as JSON and restored, so a
/// stored state always reproduces the same sequence. Each draw borrows the engine's shared
/// generator for one step and gives it its own state back, so draws never disturb it nor any
/// other RandomGen. Main loop only.
class RandomGen {
 public:
  /// Same size and word order as the engine generator's state.
  struct State {
    int32_t s0 = 0;
    int32_t s1 = 0;
    int32_t s2 = 0;
    int32_t s3 = 0;

    void Reflect(engine::FieldVisitor& v);
    bool operator==(const State&) const = default;
  };

  /// Seeds itself with four draws from the shared generator (which advances by four steps).
  RandomGen();

  /// Replaces the state by four draws from the shared generator; the shared generator advances.
  void ResetState();

  /// One integer in [min, max) from this object's state; min itself when max equals min.
  int Range(int min, int max);
  /// One real in [min, max], both ends included, from this object's state.
  float Range(float min, float max);

  /// The state as {"s0":..,"s1":..,"s2":..,"s3":..}, compact.
  std::string GetStateJson() const;
  /// Reads a text written by GetStateJson. Words the text does not name become 0. Returns false
  /// (state unchanged) when the text is not a JSON object.
  bool SetStateJson(const std::string& jsonState);
  /// Reads a state given from outside (the command line): all four words, each an integer
  /// that fits 32 bits, nothing else, and not all zero (a state the generator never leaves).
  /// On failure returns false with what is wrong in `error`.
  static bool ParseState(const std::string& jsonState, State& out, std::string& error);

  State state() const { return _state; }
  void SetState(State s) { _state = s; }

 private:
  State _state;
};

}  // namespace game
