#include "game/generation/RandomGen.h"

#include <limits>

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
  State copy = _state;
  return engine::JsonUtility::ToJson(copy);
}

bool RandomGen::SetStateJson(const std::string& jsonState) {
  State read{};
  if (!engine::JsonUtility::FromJsonOverwrite(jsonState, read)) return false;
  _state = read;
  return true;
}

}  // namespace game
