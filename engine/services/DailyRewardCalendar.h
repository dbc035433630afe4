#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

/// One day's reward of the calendar's table.
struct DailyReward {
  std::string unit;  ///< "coins", or another kind the game may not credit
  int32_t amount = 0;
};

/// The daily-reward calendar: a table of rewards for consecutive days (the content file
/// assets/settings/daily_rewards.json), one claim per local calendar day, and a streak that
/// starts over after a missed day and after the last day of the table. Its record
/// ("daily_reward.json" in the data folder) is written whole before the game hears of a claim
/// and marked delivered after, so a crash neither loses a claim nor pays it twice on the
/// calendar's side; a claim the game did not hear of is handed over again on the next start.
/// A clock set back before the last claim claims nothing until it has passed that moment again.
/// Main loop only.
class DailyRewardCalendar {
 public:
  static constexpr const char* FILE_NAME = "daily_reward.json";
  static constexpr const char* TABLE_FILE = "settings/daily_rewards.json";

  /// A moment on the system clock and the local calendar day it falls on.
  struct Moment {
    int64_t utcSec = 0;
    int64_t localDay = 0;  ///< days since 1970-01-01 in the local calendar
  };
  enum class Status { Ready, ClaimedToday, ClockBehind };

  /// `clock` defaults to the system clock in the local time zone.
  DailyRewardCalendar(std::string folder, std::vector<DailyReward> table,
                      std::function<Moment()> clock = {});

  Status status() const;
  const std::vector<DailyReward>& table() const { return _table; }
  /// The table position a claim now would pay (Ready) or that was paid today.
  int dayIndex() const;
  /// Days of the current run of the table already claimed, today's included.
  int claimedInCycle() const;
  /// Consecutive days claimed up to today (0 once a day was missed).
  int streak() const;
  /// Seconds until the next local day begins.
  int64_t secondsUntilTomorrow() const;

  /// Claims today's reward: records it, then raises OnClaim with it, then marks it delivered.
  /// False, paying nothing, when the day's reward is not ready or the record cannot be
  /// written (with the reason in `error`).
  bool Claim(std::string* error = nullptr);
  /// Hands a recorded claim the game never heard of (a crash in between) to OnClaim.
  void DeliverPending();
  bool hasPending() const { return _pending.has_value(); }

  /// The game's part of a claim (credit it, remind, play a sound); runs on the main loop.
  Event<DailyReward> OnClaim;

  /// Reads the table; a missing or malformed file gives an empty table, with one log line.
  static std::vector<DailyReward> LoadTable(const std::string& path);
  static Moment SystemNow();
  /// Days since 1970-01-01 of a civil date.
  static int64_t DaysFromCivil(int year, int month, int day);

  /// The calendar of the data folder with the shipped table, made on first use.
  static DailyRewardCalendar& Instance();
  static void SetInstance(std::unique_ptr<DailyRewardCalendar> calendar);

 private:
  void Load();
  bool Store(std::string* error);

  std::string _path;
  std::vector<DailyReward> _table;
  std::function<Moment()> _clock;
  bool _claimedBefore = false;
  int64_t _lastClaimDay = 0;
  int64_t _lastClaimUtc = 0;
  int _streak = 0;
  std::optional<DailyReward> _pending;
};

}  // namespace engine
