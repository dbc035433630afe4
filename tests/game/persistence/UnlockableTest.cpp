/*
 * Checks an unlockable's defaults and that its authored fields survive a trip through JSON and
 * back. The preview is checked only on a fresh entry.
 */
#include "game/persistence/Unlockable.h"

#include <gtest/gtest.h>

#include "engine/core/JsonUtility.h"

using game::Unlockable;

TEST(Unlockable, ANewEntryOwnsNothingAndAuthoredFieldsRoundTrip) {
  Unlockable fresh;
  EXPECT_EQ(fresh.Name(), "");
  EXPECT_EQ(fresh.Price(), 0);
  EXPECT_FALSE(fresh.Unlocked());
  EXPECT_FALSE(fresh.AllowGift());
  EXPECT_FALSE(fresh.Preview());

  Unlockable u;
  ASSERT_TRUE(engine::JsonUtility::FromJsonOverwrite(
      R"({"_name": "Jade", "_price": 60, "_unlocked": true, "_allowGift": true})", u));
  EXPECT_EQ(u.Name(), "Jade");
  EXPECT_EQ(u.Price(), 60);
  EXPECT_TRUE(u.Unlocked());
  EXPECT_TRUE(u.AllowGift());

  std::string json = engine::JsonUtility::ToJson(u);
  // Starts with other values in the name, price and flag, so the checks below pass only if reading
  // the JSON really overwrites them.
  Unlockable copy("other", 1, false);
  ASSERT_TRUE(engine::JsonUtility::FromJsonOverwrite(json, copy)) << json;
  EXPECT_EQ(copy.Name(), "Jade");
  EXPECT_EQ(copy.Price(), 60);
  EXPECT_TRUE(copy.Unlocked());
  EXPECT_TRUE(copy.AllowGift());

  // The shop flips the flag and the price stays.
  copy.SetUnlocked(false);
  EXPECT_FALSE(copy.Unlocked());
  EXPECT_EQ(copy.Price(), 60);
}
