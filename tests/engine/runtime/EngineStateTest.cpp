#include "engine/runtime/EngineState.h"

#include <gtest/gtest.h>

#include "engine/core/Random.h"

namespace {

// Taken while the test program starts, before any test has drawn a number.
const engine::Random::State STATE_AT_PROGRAM_START = engine::Random::state();

// A chamber chain laid out by a test draws from the shared generator; a later test in the same
// process then got another chain unless the reset put the generator back.
TEST(EngineStateTest, ResetPutsTheSharedRandomGeneratorBackWhereAProgramStarts) {
  engine::Random::InitState(1234);
  engine::Random::NextUInt();
  engine::EngineState::Reset();
  EXPECT_EQ(engine::Random::state(), STATE_AT_PROGRAM_START);
  const uint32_t first = engine::Random::NextUInt();
  engine::Random::NextUInt();
  engine::EngineState::Reset();
  EXPECT_EQ(engine::Random::NextUInt(), first);
}

}  // namespace
