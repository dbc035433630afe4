// The real title menu's first start and daily-reward claims: the channel, the coins, the
// reminder a day later, in the claim's order.

#include <gtest/gtest.h>

#include <ctime>

#include "engine/services/BackendClient.h"
#include "engine/services/DailyRewardCalendar.h"
#include "engine/services/NotificationService.h"
#include "game/services/NotificationManager.h"
#include "tests/game/FlowTestSupport.h"

using engine::DailyReward;
using engine::DailyRewardCalendar;
using engine::NotificationService;
using game::NotificationManager;

namespace {

class NotificationManagerTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    ForgetServices();
  }
  void TearDown() override {
    ForgetServices();
    FlowTest::TearDown();
  }
  /// The services read their files again, as a new run of the program does.
  static void ForgetServices() {
    NotificationService::SetInstance(nullptr);
    DailyRewardCalendar::SetInstance(nullptr);
    engine::BackendClient::SetInstance(nullptr);
  }
  void StartMenu() {
    LoadMenu();
    Frames(2);
  }
  int Coins() { return game::GameManager::singleton()->Profile()->Coins(); }
  /// A calendar with one reward a day, on today's clock.
  void UseRewards(std::vector<DailyReward> table) {
    DailyRewardCalendar::SetInstance(
        std::make_unique<DailyRewardCalendar>((_dataDir / "data").string(), std::move(table)));
  }
};

TEST_F(NotificationManagerTest, FirstStartRegistersTheChannelAndClearsTheCoins) {
  engine::Prefs::SetInt("fsttime", 1);
  StartMenu();
  game::GameManager::singleton()->Profile()->SetCoins(70);
  ASSERT_TRUE(game::GameManager::singleton()->SaveProfile().ok());
  engine::Prefs::SetInt("fsttime", 0);
  RestartProgram();
  ForgetServices();

  StartMenu();
  EXPECT_EQ(engine::Prefs::GetInt("fsttime"), 1);
  const engine::NotificationChannel* ch = NotificationService::Instance().FindChannel("chan_1");
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->name, "Local Schedule");
  EXPECT_EQ(ch->importance, 3);
  EXPECT_EQ(ch->description, "Generic notifications");
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(TextOf(COINS), "0");

  // The second start changes nothing.
  game::GameManager::singleton()->Profile()->SetCoins(5);
  ASSERT_TRUE(game::GameManager::singleton()->SaveProfile().ok());
  RestartProgram();
  ForgetServices();
  StartMenu();
  EXPECT_EQ(Coins(), 5);
}

TEST_F(NotificationManagerTest, ClaimsCreditCoinsOnlyAndAlwaysRemind) {
  engine::Prefs::SetInt("fsttime", 1);
  struct Case {
    const char* unit;
    int amount;
    int coinsAfter;
  };
  for (const Case& c : {Case{"coins", 50, 50}, Case{"gems", 50, 0}}) {
    RestartProgram();
    ForgetServices();
    std::filesystem::remove(_dataDir / "data" / game::GameSaveManager::SAVE_NAME);
    std::filesystem::remove(_dataDir / "data" / DailyRewardCalendar::FILE_NAME);
    std::filesystem::remove(_dataDir / "data" / NotificationService::FILE_NAME);
    UseRewards({{c.unit, c.amount}});
    StartMenu();
    ASSERT_EQ(Coins(), 0);
    int64_t before = static_cast<int64_t>(std::time(nullptr));
    ASSERT_TRUE(DailyRewardCalendar::Instance().Claim()) << c.unit;
    int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_EQ(Coins(), c.coinsAfter) << c.unit;
    EXPECT_EQ(TextOf(COINS), std::to_string(c.coinsAfter)) << c.unit;
    const auto& due = NotificationService::Instance().scheduled();
    ASSERT_EQ(due.size(), 1u) << c.unit;
    EXPECT_EQ(due[0].title, "Daily Reward");
    EXPECT_EQ(due[0].text, "Ready!");
    EXPECT_EQ(due[0].channelId, "chan_1");
    // The claim reads the clock itself, so a second may tick between it and this test.
    EXPECT_GE(due[0].fireTimeSec, NotificationManager::OneDayLater(before)) << c.unit;
    EXPECT_LE(due[0].fireTimeSec, NotificationManager::OneDayLater(after)) << c.unit;
    // The coins are in the save file, not just in memory.
    RestartProgram();
    ForgetServices();
    StartMenu();
    EXPECT_EQ(Coins(), c.coinsAfter) << c.unit;
  }
}

TEST(NotificationManagerTime, OneDayLaterKeepsTheWallClockTime) {
  // 2026-03-28 12:00 in a zone that springs forward that night: 23 hours later in UTC.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  std::tm local{};
  local.tm_year = 126;
  local.tm_mon = 2;
  local.tm_mday = 28;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  int64_t t = static_cast<int64_t>(std::mktime(&local));
  EXPECT_EQ(NotificationManager::OneDayLater(t) - t, 23 * 3600);
  EXPECT_EQ(NotificationManager::OneDayLater(t + 86400) - (t + 86400), 24 * 3600);
  unsetenv("TZ");
  tzset();
}

}  // namespace
