/*
 * Keeps a random sequence of its own while drawing through the engine's shared generator. Each
 * Range call swaps this object's four words in, draws once, takes the advanced words back and
 * restores the shared state. Seeding is the exception: it draws from the shared generator
 * directly. The state travels as JSON, with a lenient reader for stored texts and a strict one
 * that reports what is wrong.
 */
#include "game/generation/RandomGen.h"

#include <limits>
#include <utility>

#include "engine/core/JsonUtility.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"

namespace game {

namespace {

static_assert(sizeof(RandomGen::State) == sizeof(engine::Random::State),
              "the state is handed to the engine generator word for word");

engine::Random::State ToEngine(const RandomGen::State& s) {
  return {s.s0, s.s1, s.s2, s.s3};
}

RandomGen::State FromEngine(const engine::Random::State& s) {
  return {s.s0, s.s1, s.s2, s.s3};
}

// Lends the shared generator this object's state for exactly one draw.
template <class Draw>
auto Borrow(RandomGen::State& state, Draw&& draw) {
  // The order matters: the shared state is saved before it is overwritten, and the advanced state
  // is read back before the saved one returns. Without the read-back every draw would repeat the
  // same value.
  const engine::Random::State held = engine::Random::state();
  engine::Random::SetState(ToEngine(state));
  auto result = draw();
  state = FromEngine(engine::Random::state());
  engine::Random::SetState(held);
  return result;
}

}  // namespace

void RandomGen::State::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(s0);
  QT_FIELD(s1);
  QT_FIELD(s2);
  QT_FIELD(s3);
}

RandomGen::RandomGen() {
  _state = State{};
  ResetState();
}

void RandomGen::ResetState() {
  constexpr int32_t lo = std::numeric_limits<int32_t>::min();
  constexpr int32_t hi = std::numeric_limits<int32_t>::max();
  // The upper bound is exclusive for integers, so a seeded word is never the largest 32-bit value.
  _state.s0 = engine::Random::Range(lo, hi);
  _state.s1 = engine::Random::Range(lo, hi);
  _state.s2 = engine::Random::Range(lo, hi);
  _state.s3 = engine::Random::Range(lo, hi);
}

int RandomGen::Range(int min, int max) {
  return Borrow(_state, [&] { return static_cast<int>(engine::Random::Range(min, max)); });
}

float RandomGen::Range(float min, float max) {
  return Borrow(_state, [&] { return engine::Random::Range(min, max); });
}

std::string RandomGen::GetStateJson() const {
  // Reflect is not const, so a const method has to serialise a copy.
  State copy = _state;
  return engine::JsonUtility::ToJson(copy);
}

bool RandomGen::ParseState(const std::string& jsonState, State& out, std::string& error) {
  // Each word starts at a value no text gives, so a missing one shows.
  constexpr int64_t UNSET = INT64_MIN;
  // Words are read as 64-bit numbers so that the marker lies outside the 32-bit range and a given
  // 0 still counts as given.
  struct Words {
    int64_t s0 = UNSET, s1 = UNSET, s2 = UNSET, s3 = UNSET;
    void Reflect(engine::FieldVisitor& v) {
      constexpr double lo = std::numeric_limits<int32_t>::min();
      constexpr double hi = std::numeric_limits<int32_t>::max();
      QT_FIELD_RANGE(s0, lo, hi);
      QT_FIELD_RANGE(s1, lo, hi);
      QT_FIELD_RANGE(s2, lo, hi);
      QT_FIELD_RANGE(s3, lo, hi);
    }
  } words;
  if (!engine::JsonUtility::FromJsonStrict(jsonState, words, error)) return false;
  const std::pair<const char*, int64_t> named[] = {
      {"s0", words.s0}, {"s1", words.s1}, {"s2", words.s2}, {"s3", words.s3}};
  for (const auto& [name, value] : named)
    if (value == UNSET) {
      error = std::string(name) + ": missing";
      return false;
    }
  if (words.s0 == 0 && words.s1 == 0 && words.s2 == 0 && words.s3 == 0) {
    error = "four zeros: the generator would never leave that state";
    return false;
  }
  // `out` is written only after every check has passed, so a failed parse leaves the caller's
  // state as it was.
  out = {static_cast<int32_t>(words.s0), static_cast<int32_t>(words.s1),
         static_cast<int32_t>(words.s2), static_cast<int32_t>(words.s3)};
  return true;
}

bool RandomGen::SetStateJson(const std::string& jsonState) {
  // Reading into a zeroed local keeps `_state` intact on failure and stops old words mixing with
  // new ones: {"s0":5} gives 5, 0, 0, 0.
  State read{};
  if (!engine::JsonUtility::FromJsonOverwrite(jsonState, read)) return false;
  _state = read;
  return true;
}

}  // namespace game
