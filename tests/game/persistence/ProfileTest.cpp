/*
 * Checks the score rules of a profile, the limits on a design's indices, and the two forms a
 * profile is stored in: a binary record and JSON. Sample supplies the profile that travels through
 * the record writer and reader and has to come back equal. The catalogue counts are static state
 * of BipedDesign, so the tests that change them do it through a guard object that resets them when
 * its scope ends.
 */
#include "game/persistence/Profile.h"

#include <gtest/gtest.h>

#include "engine/core/JsonUtility.h"
#include "engine/services/NrbfReader.h"
#include "engine/services/NrbfWriter.h"

using game::BipedDesign;
using game::Profile;

namespace {

/// Restores the catalogue counts other tests expect.
struct CatalogueCounts {
  CatalogueCounts(int32_t sprites, int32_t effects) {
    BipedDesign::SetCatalogueCounts(sprites, effects);
  }
  // A count of zero lifts the upper limit, as the {0, 99, 99} row further down shows, so code that
  // runs without a catalogue keeps the indices it is given.
  ~CatalogueCounts() { BipedDesign::SetCatalogueCounts(0, 0); }
};

// Mixes a negative coin count, an empty list and a list of uneven flags, with different numbers in
// the score members, so that a dropped sign or two swapped members break the equality check.
Profile Sample() {
  Profile p;
  p.SetCoins(-1);
  p.SetScore(7);
  p.SetHighScore(30);
  p.SetUnlockedCostumes({true, false, false, true, true});
  p.SetUnlockedEffects({});
  p.bipedDesigns = {BipedDesign("Aya", 4, 2), BipedDesign("Kenji", 0, 1)};
  return p;
}

}  // namespace

TEST(Profile, RefreshScoreKeepsTheBestAndClearsTheScore) {
  struct Case {
    int32_t score, highScore, wantHigh;
  };
  // A score of 12 beats 10 and becomes the best; 5 leaves 10 in place, and a tie changes nothing.
  // The score itself ends at 0 in each row.
  const Case cases[] = {{12, 10, 12}, {5, 10, 10}, {10, 10, 10}, {0, 0, 0}};
  for (const Case& c : cases) {
    Profile p;
    p.SetScore(c.score);
    p.SetHighScore(c.highScore);
    p.RefreshScore();
    EXPECT_EQ(p.HighScore(), c.wantHigh) << c.score << " " << c.highScore;
    EXPECT_EQ(p.Score(), 0);
  }
}

TEST(BipedDesign, IndexSettersClampToTheCatalogue) {
  struct Case {
    int32_t count, set, want;
  };
  // With 6 entries the last valid index is 5, so 99 becomes 5. With a count of 0 there is no upper
  // limit and 99 stays, but -3 is still raised to 0.
  const Case cases[] = {{6, 99, 5}, {6, -3, 0},  {6, 5, 5}, {6, 0, 0},
                        {1, 7, 0},  {0, 99, 99}, {0, -3, 0}};
  for (const Case& c : cases) {
    CatalogueCounts counts(c.count, c.count);
    BipedDesign d("n", 1, 1);
    d.SetSpriteIndex(c.set);
    d.SetEffectIndex(c.set);
    EXPECT_EQ(d.SpriteIndex(), c.want) << c.count << " " << c.set;
    EXPECT_EQ(d.EffectIndex(), c.want) << c.count << " " << c.set;
  }
  // The two counts are separate, and construction keeps values as given.
  CatalogueCounts counts(6, 2);
  // Only the setters clamp. The constructor leaves 99 and -4 alone; afterwards 4 fits the 6
  // sprites, while the 2 effects cut it down to 1.
  BipedDesign d("n", 99, -4);
  EXPECT_EQ(d.SpriteIndex(), 99);
  EXPECT_EQ(d.EffectIndex(), -4);
  d.SetSpriteIndex(4);
  d.SetEffectIndex(4);
  EXPECT_EQ(d.SpriteIndex(), 4);
  EXPECT_EQ(d.EffectIndex(), 1);
}

TEST(Profile, RecordRoundTripKeepsAllSixMembersInOrder) {
  Profile p = Sample();
  engine::NrbfRecordPtr r = p.ToRecord();
  std::vector<std::string> names;
  for (const auto& m : r->members) names.push_back(m.name);
  // The order matters beyond this check, since the null arrays below are placed by position.
  EXPECT_EQ(names, (std::vector<std::string>{"_coins", "Score", "HighScore", "_unlockedCostumes",
                                             "_unlockedEffects", "bipedDesigns"}));
  auto bytes = engine::NrbfWriter::Write(*r);
  ASSERT_TRUE(bytes) << bytes.error;
  auto read = engine::NrbfReader::Read(*bytes.value);
  ASSERT_TRUE(read) << read.error;
  std::shared_ptr<Profile> back = Profile::FromRecord(**read.value);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(*back, p);

  // Null arrays (as a new .NET object would hold) read as empty.
  engine::NrbfRecordPtr nulls = Profile().ToRecord();
  // Positions 3, 4 and 5 are the two unlock lists and the designs; the three numbers before them
  // keep their values.
  for (int i : {3, 4, 5}) nulls->members[i].value = std::monostate{};
  std::shared_ptr<Profile> empty = Profile::FromRecord(*nulls);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(*empty, Profile());
}

TEST(Profile, ReflectionAuthorsTheDefaultProfileFromJson) {
  const std::string json =
      R"({"_coins":50,"Score":0,"HighScore":3,"_unlockedCostumes":[true,false],)"
      R"("_unlockedEffects":[false],"bipedDesigns":[{"_name":"Aya","_spriteIndex":2,"_effectIndex":1}]})";
  Profile p;
  ASSERT_TRUE(engine::JsonUtility::FromJsonOverwrite(json, p));
  EXPECT_EQ(p.Coins(), 50);
  EXPECT_EQ(p.HighScore(), 3);
  EXPECT_EQ(p.UnlockedCostumes(), (std::vector<bool>{true, false}));
  EXPECT_EQ(p.UnlockedEffects(), (std::vector<bool>{false}));
  ASSERT_EQ(p.bipedDesigns.size(), 1u);
  EXPECT_EQ(p.bipedDesigns[0], BipedDesign("Aya", 2, 1));
  // Compares the text itself, so member order and the absence of spaces count too.
  EXPECT_EQ(engine::JsonUtility::ToJson(p), json);
}
