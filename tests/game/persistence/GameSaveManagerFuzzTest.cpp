/*
 * Damages one valid save file in 10,000 random ways and checks that the store either refuses the
 * result or still reads exactly the original entries. Mutate makes one change per round on a fresh
 * copy, Store::Check judges the bytes in memory, and SameEntries compares whatever was accepted.
 * Every hundredth copy also goes through the real file and a restart, which must leave the file as
 * it was.
 */
#include <gtest/gtest.h>

#include <random>

#include "game/persistence/GameSaveManager.h"
#include "game/persistence/Profile.h"
#include "tests/game/persistence/SaveStoreFixture.h"

using game::BipedDesign;
using game::Profile;

namespace {

using Store = game::GameSaveManager;

// Compares keys, kinds and values in order. Profiles are compared by content, because comparing
// the shared pointers would compare addresses. The index check comes first, so that std::get on y
// cannot meet another kind.
bool SameEntries(const Store::SaveData& a, const Store::SaveData& b) {
  if (a.Values.size() != b.Values.size()) return false;
  for (size_t i = 0; i < a.Values.size(); ++i) {
    const auto& x = a.Values[i];
    const auto& y = b.Values[i];
    if (x.Key != y.Key || x.Value.index() != y.Value.index()) return false;
    if (const auto* p = std::get_if<std::shared_ptr<Profile>>(&x.Value)) {
      if (!(**p == *std::get<std::shared_ptr<Profile>>(y.Value))) return false;
    } else if (x.Value != y.Value) {
      return false;
    }
  }
  return true;
}

/// One random change of the kinds a damaged or tampered file shows.
std::vector<uint8_t> Mutate(std::vector<uint8_t> b, std::mt19937& rng) {
  // Gives a number from 0 to n - 1. n must not be 0, because n - 1 would wrap around, so b must
  // not be empty either.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto byte = [&] { return static_cast<uint8_t>(pick(256)); };
  switch (pick(8)) {
    case 0:  // bit flips
      // One to four flips are made. Two may hit the same bit and cancel out, so a mutated copy can
      // equal the original.
      for (size_t i = 0, n = 1 + pick(4); i < n; ++i) b[pick(b.size())] ^= 1u << pick(8);
      break;
    case 1:  // a byte replaced
      b[pick(b.size())] = byte();
      break;
    case 2:  // truncated
      b.resize(pick(b.size()));
      break;
    case 3: {  // bytes inserted
      // The extra position lets bytes be appended after the last one.
      size_t at = pick(b.size() + 1);
      std::vector<uint8_t> extra(1 + pick(8));
      for (uint8_t& e : extra) e = byte();
      b.insert(b.begin() + static_cast<long>(at), extra.begin(), extra.end());
      break;
    }
    case 4: {  // a range removed
      size_t at = pick(b.size());
      size_t n = std::min(b.size() - at, 1 + pick(16));
      b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
      break;
    }
    case 5: {  // a huge or negative count or id
      static const uint32_t HUGE_VALUES[] = {0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0x00010000, 0};
      // Four bytes are needed; the last possible start is size - 4. The value goes in low byte
      // first, so 0x00010000 becomes 00 00 01 00.
      if (b.size() < 4) break;
      size_t at = pick(b.size() - 3);
      uint32_t v = HUGE_VALUES[pick(5)];
      for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
      break;
    }
    case 6:  // a record type byte where another stood
      b[pick(b.size())] = static_cast<uint8_t>(pick(18));
      break;
    case 7: {  // a chunk repeated, as nested or duplicated records would be
      size_t at = pick(b.size());
      size_t n = std::min(b.size() - at, 1 + pick(64));
      // The chunk is copied out first, because a vector must not insert a range of its own
      // elements into itself.
      std::vector<uint8_t> chunk(b.begin() + static_cast<long>(at),
                                 b.begin() + static_cast<long>(at + n));
      b.insert(b.begin() + static_cast<long>(at), chunk.begin(), chunk.end());
      break;
    }
  }
  return b;
}

}  // namespace

using GameSaveManagerFuzzTest = SaveStoreFixture;

TEST_F(GameSaveManagerFuzzTest, MutatedFilesOpenEmptyOrWhole) {
  auto profile = std::make_shared<Profile>();
  profile->SetCoins(120);
  profile->SetHighScore(45);
  profile->SetUnlockedCostumes({true, false, true, false, false, true});
  profile->SetUnlockedEffects({true, true, false});
  profile->bipedDesigns = {BipedDesign("Aya", 1, 2), BipedDesign("Kenji", 3, 0),
                           BipedDesign("Rin", 0, 1), BipedDesign("Sora", 5, 2),
                           BipedDesign("Yuki", 2, 2)};
  ASSERT_TRUE(Store::SetObject("profile_data", profile));
  ASSERT_TRUE(Store::SetInt("level", 17));
  ASSERT_TRUE(Store::SetFloat("volume", 0.5f));
  ASSERT_TRUE(Store::SetString("name", "player"));
  const Store::SaveData original = *Store::data();
  const std::vector<uint8_t> good = FileBytes();
  ASSERT_EQ(Store::Check(good).state, Store::FileCheck::State::Valid);

  // The fixed seed repeats the same sequence on each run, so the mutation number in a failure
  // message leads back to the same bytes.
  std::mt19937 rng(20240611);
  size_t valid = 0;
  for (int i = 0; i < 10000; ++i) {
    std::vector<uint8_t> bytes = Mutate(good, rng);
    Store::FileCheck check = Store::Check(bytes);
    if (check.state == Store::FileCheck::State::Valid) {
      // A change the format does not see (an object id renumbered, say) keeps everything.
      ++valid;
      ASSERT_TRUE(SameEntries(*check.record, original)) << "mutation " << i;
    }
    if (i % 100 == 0) {
      WriteFile(bytes);
      Restart();
      ASSERT_NE(Store::data(), nullptr);
      ASSERT_TRUE(Store::data()->Values.empty() || SameEntries(*Store::data(), original))
          << "mutation " << i;
      // Opening must not rewrite the file, whether it was accepted or refused.
      ASSERT_EQ(FileBytes(), bytes);
    }
  }
  // Fewer than a tenth of the copies may pass, so a check that accepted nearly everything would
  // fail here.
  EXPECT_LT(valid, 1000u) << "most changes must be caught";
}
