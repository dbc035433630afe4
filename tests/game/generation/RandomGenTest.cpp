/*
 * Pins down RandomGen as a private random stream that obeys the same rules as the shared
 * engine::Random. Construction takes its starting state from shared draws; after that, drawing
 * moves only the object's own state. The fixture sets the shared state before each test, so a test
 * can save it, rewind it with SetState and replay the same calls on the other generator. Further
 * tests cover the JSON form of the state, which is how two generators are put into the same state
 * here, and the limits of Range.
 */
#include "game/generation/RandomGen.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Random.h"

namespace game {
namespace {

using engine::Random;

constexpr const char* LEVEL_ONE =
    R"({"s0":-407664753,"s1":1737326474,"s2":1728667520,"s3":-1870389615})";

// Puts the shared generator into a known state for each test.
class RandomGenTest : public ::testing::Test {
 protected:
  void SetUp() override { Random::SetState({11, 22, 33, 44}); }
};

TEST_F(RandomGenTest, ConstructionCostsExactlyFourSharedDraws) {
  const Random::State start = Random::state();
  std::vector<int32_t> expected;
  for (int i = 0; i < 4; ++i) expected.push_back(Random::Range(INT_MIN, INT_MAX));
  const Random::State afterFour = Random::state();

  // Rewinding lets the constructor start where the loop above started. Equal end states then show
  // that it cost four draws, and the vector comparison shows that they fill s0 to s3 in draw
  // order.
  Random::SetState(start);
  RandomGen gen;
  EXPECT_EQ(Random::state(), afterFour);
  const RandomGen::State s = gen.state();
  EXPECT_EQ((std::vector<int32_t>{s.s0, s.s1, s.s2, s.s3}), expected);
}

TEST_F(RandomGenTest, DrawsLeaveTheSharedGeneratorUntouched) {
  RandomGen gen;
  const Random::State before = Random::state();
  const RandomGen::State genBefore = gen.state();
  gen.Range(0, 100);
  gen.Range(-3.0f, 3.0f);
  gen.Range(7, 7);
  EXPECT_EQ(Random::state(), before);
  EXPECT_NE(gen.state(), genBefore);
}

TEST_F(RandomGenTest, DrawIsTheSharedGeneratorsDrawFromTheOwnState) {
  RandomGen gen;
  gen.SetStateJson(LEVEL_ONE);
  const RandomGen::State s = gen.state();
  const int fromGen = gen.Range(0, 1000);
  const float realFromGen = gen.Range(0.0f, 1.0f);

  // Replays the draws from the state captured before them. The order must stay integer first, then
  // float, because each draw starts from the state the previous one left.
  Random::SetState({s.s0, s.s1, s.s2, s.s3});
  EXPECT_EQ(Random::Range(0, 1000), fromGen);
  EXPECT_EQ(Random::Range(0.0f, 1.0f), realFromGen);
  const Random::State after = Random::state();
  EXPECT_EQ(gen.state(), (RandomGen::State{after.s0, after.s1, after.s2, after.s3}));
}

TEST_F(RandomGenTest, SameStateSameSequenceWhateverIsInterleaved) {
  struct IntCall {
    int min, max;
  };
  struct RealCall {
    float min, max;
  };
  // Includes equal bounds, reversed bounds such as 10 to 0 and the widest integer range. Only
  // repeatability is asked of these, not particular values.
  const std::vector<std::variant<IntCall, RealCall>> calls = {
      IntCall{0, 2},  RealCall{0, 1},    IntCall{-50, 50},
      IntCall{5, 5},  RealCall{-10, 10}, IntCall{0, 7},
      IntCall{10, 0}, RealCall{2, 2},    IntCall{INT_MIN, INT_MAX}};
  auto run = [&](RandomGen& gen, auto&& between) {
    // A double holds every 32-bit int and every float exactly, so both kinds of result can share
    // one list and still be compared without rounding.
    std::vector<double> out;
    for (const auto& call : calls) {
      between();
      if (const IntCall* c = std::get_if<IntCall>(&call))
        out.push_back(gen.Range(c->min, c->max));
      else
        out.push_back(gen.Range(std::get<RealCall>(call).min, std::get<RealCall>(call).max));
    }
    return out;
  };

  RandomGen a, b, third;
  a.SetStateJson(LEVEL_ONE);
  b.SetStateJson(LEVEL_ONE);
  const std::vector<double> plain = run(a, [] {});
  const std::vector<double> interleaved = run(b, [&] {
    Random::Range(0, 10);
    Random::value();
    third.Range(0, 3);
  });
  EXPECT_EQ(plain, interleaved);
  EXPECT_EQ(a.state(), b.state());
}

TEST_F(RandomGenTest, StateJsonRoundTripsByteExact) {
  const std::vector<std::string> texts = {
      LEVEL_ONE,
      R"({"s0":0,"s1":0,"s2":0,"s3":0})",
      R"({"s0":-2147483648,"s1":2147483647,"s2":-1,"s3":1})",
  };
  for (const std::string& text : texts) {
    RandomGen gen;
    EXPECT_TRUE(gen.SetStateJson(text));
    EXPECT_EQ(gen.GetStateJson(), text);
  }
  RandomGen gen;
  gen.SetStateJson(LEVEL_ONE);
  // Checks the fields one by one, since a round trip alone would also pass if reading and writing
  // swapped the same two fields.
  EXPECT_EQ(gen.state(), (RandomGen::State{-407664753, 1737326474, 1728667520, -1870389615}));
}

TEST_F(RandomGenTest, UnreadableStateTextKeepsTheState) {
  RandomGen gen;
  gen.SetStateJson(LEVEL_ONE);
  EXPECT_FALSE(gen.SetStateJson("not json"));
  EXPECT_EQ(gen.GetStateJson(), LEVEL_ONE);
}

TEST_F(RandomGenTest, RangeBounds) {
  RandomGen gen;
  EXPECT_EQ(gen.Range(5, 5), 5);
  bool seen[2] = {false, false};
  for (int i = 0; i < 200; ++i) {
    const int r = gen.Range(0, 2);
    // Must be an ASSERT, because r indexes the two-element array on the next line. The integer
    // maximum is exclusive, while the float check below allows the maximum itself.
    ASSERT_TRUE(r == 0 || r == 1) << r;
    seen[r] = true;
    const float f = gen.Range(0.0f, 1.0f);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

}  // namespace
}  // namespace game
