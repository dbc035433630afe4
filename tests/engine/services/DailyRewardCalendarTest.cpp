// The daily-reward calendar: one claim per local day, the streak, a clock set back, and a
// record that survives a crash between the claim and the game hearing of it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "engine/platform/FileService.h"
#include "engine/services/DailyRewardCalendar.h"

using engine::DailyReward;
using engine::DailyRewardCalendar;
using Status = engine::DailyRewardCalendar::Status;

namespace {

class DailyRewardCalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = (std::filesystem::temp_directory_path() /
              ("qt_daily_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  /// A calendar on the test's clock: `day` local days after day 1000, `hour` into it.
  std::unique_ptr<DailyRewardCalendar> Open() {
    auto c = std::make_unique<DailyRewardCalendar>(folder, table, [this] {
      return DailyRewardCalendar::Moment{(1000 + day) * 86400 + hour * 3600, 1000 + day};
    });
    connections += c->OnClaim.Add([this](DailyReward r) { paid.push_back(r.amount); });
    return c;
  }
  void Later(int days, int hours = 0) {
    day += days;
    hour += hours;
  }

  std::string folder;
  std::vector<DailyReward> table{{"coins", 10}, {"coins", 20}, {"gems", 1}};
  int64_t day = 0, hour = 9;
  std::vector<int> paid;
  engine::Connections connections;
};

TEST_F(DailyRewardCalendarTest, OneClaimPerDayWithAStreakThatWrapsAndResets) {
  auto c = Open();
  EXPECT_EQ(c->status(), Status::Ready);
  EXPECT_EQ(c->streak(), 0);
  // Each step: days to move on, whether the claim pays, what it pays, the streak after.
  struct Step {
    int days;
    bool pays;
    int amount;
    int streak;
  };
  const Step steps[] = {
      {0, true, 10, 1},  // first claim: day 1 of the table
      {0, false, 0, 1},  // the same day again: nothing
      {1, true, 20, 2},  // the next day: day 2
      {1, true, 1, 3},   // day 3, another unit
      {1, true, 10, 4},  // past the table: day 1 again, the streak goes on
      {2, true, 10, 1},  // a missed day: day 1, a new streak
      {1, true, 20, 2},
  };
  for (const Step& s : steps) {
    Later(s.days);
    paid.clear();
    EXPECT_EQ(c->Claim(), s.pays) << "day " << day;
    EXPECT_EQ(paid, s.pays ? std::vector<int>{s.amount} : std::vector<int>{}) << "day " << day;
    EXPECT_EQ(c->streak(), s.streak) << "day " << day;
    EXPECT_EQ(c->status(), Status::ClaimedToday);
  }
  // The record is what counts: a new run on the same folder agrees.
  auto again = Open();
  EXPECT_EQ(again->status(), Status::ClaimedToday);
  EXPECT_EQ(again->streak(), 2);
  Later(1);
  EXPECT_EQ(again->dayIndex(), 2);
  EXPECT_EQ(again->claimedInCycle(), 2);
}

TEST_F(DailyRewardCalendarTest, ClockSetBackClaimsNothing) {
  auto c = Open();
  Later(1);
  ASSERT_TRUE(c->Claim());
  // Back to the day before: that day was never claimed, but the clock is behind the claim.
  Later(-1);
  EXPECT_EQ(c->status(), Status::ClockBehind);
  EXPECT_FALSE(c->Claim());
  // Back on the day of the claim, a few hours earlier than it: still no second claim.
  Later(1, -3);
  EXPECT_FALSE(c->Claim());
  // The next real day pays as usual.
  Later(1, 3);
  EXPECT_TRUE(c->Claim());
  EXPECT_EQ(paid, (std::vector<int>{10, 20}));
}

TEST_F(DailyRewardCalendarTest, ClaimTheGameNeverHeardOfIsPaidOnceAfterARestart) {
  {
    // No handler: as if the game went down between the record and paying.
    DailyRewardCalendar c(folder, table, [this] {
      return DailyRewardCalendar::Moment{(1000 + day) * 86400, 1000 + day};
    });
    ASSERT_TRUE(c.Claim());
    EXPECT_TRUE(c.hasPending());
  }
  auto c = Open();
  EXPECT_EQ(c->status(), Status::ClaimedToday);
  c->DeliverPending();
  c->DeliverPending();
  EXPECT_EQ(paid, std::vector<int>{10});
  auto after = Open();
  after->DeliverPending();
  EXPECT_EQ(paid, std::vector<int>{10});
}

TEST_F(DailyRewardCalendarTest, UnwritableRecordPaysNothing) {
  auto c = Open();
  {
    engine::ScopedFileFault full(engine::FileStep::Write, ENOSPC, "daily_reward");
    EXPECT_FALSE(c->Claim());
  }
  EXPECT_TRUE(paid.empty());
  EXPECT_EQ(c->status(), Status::Ready);
  EXPECT_TRUE(c->Claim());
  EXPECT_EQ(paid, std::vector<int>{10});
}

TEST_F(DailyRewardCalendarTest, DamagedRecordCountsTodayAsClaimed) {
  std::ofstream(folder + "/daily_reward.json") << "{\"lastClaimDay\": tru";
  auto c = Open();
  EXPECT_EQ(c->status(), Status::ClaimedToday);
  EXPECT_FALSE(c->Claim());
  Later(1);
  EXPECT_TRUE(c->Claim());
}

TEST(DailyRewardTable, ShippedTableRisesToALargerLastDay) {
  auto table = DailyRewardCalendar::LoadTable(std::string(QT_ASSETS_DIR) + "/" +
                                              DailyRewardCalendar::TABLE_FILE);
  ASSERT_EQ(table.size(), 7u);
  for (size_t i = 1; i < table.size(); ++i) {
    EXPECT_EQ(table[i].unit, "coins");
    EXPECT_GT(table[i].amount, table[i - 1].amount);
  }
  EXPECT_TRUE(DailyRewardCalendar::LoadTable("/nonexistent/table.json").empty());
}

}  // namespace
