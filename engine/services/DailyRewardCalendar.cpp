/*
 * Keeps the daily-reward record and decides from it and a clock whether a claim is due, which
 * table entry it pays and how long the streak is. Load restores the record at construction, and
 * the query methods compute their answers from it on each call instead of caching them. Claim
 * changes the record, stores it with the reward marked pending, and then lets DeliverPending raise
 * the event and clear the mark. A reward recorded while no handler is attached stays pending until
 * a later DeliverPending call.
 */
#include "engine/services/DailyRewardCalendar.h"

#include <ctime>
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/FileService.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr size_t MAX_FILE_BYTES = 64 * 1024;
constexpr size_t MAX_DAYS = 31;

std::unique_ptr<DailyRewardCalendar>& Installed() {
  static std::unique_ptr<DailyRewardCalendar> calendar;
  return calendar;
}

}  // namespace

// Years are counted from March, so a leap day falls at the end of its year. For 1970-01-01, y is
// 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
int64_t DailyRewardCalendar::DaysFromCivil(int year, int month, int day) {
  // Howard Hinnant's days_from_civil.
  int y = year - (month <= 2 ? 1 : 0);
  // Division truncates toward zero, so negative years are shifted first to round down: y = -1
  // gives era -1, not 0.
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

// The day number comes from the local civil date, not from dividing the UTC seconds, so it changes
// at local midnight.
DailyRewardCalendar::Moment DailyRewardCalendar::SystemNow() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return Moment{static_cast<int64_t>(t),
                DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)};
}

std::vector<DailyReward> DailyRewardCalendar::LoadTable(const std::string& path) {
  std::vector<DailyReward> table;
  FileReadResult read = FileService::ReadWhole(path, MAX_FILE_BYTES);
  // With exceptions off, a parse error yields a discarded value. Like the null used for a failed
  // read, it is not an object, so one check below covers both.
  json j = read.ok() ? json::parse(read.data, nullptr, false) : json();
  auto rewards = j.is_object() ? j.find("rewards") : j.end();
  if (!j.is_object() || rewards == j.end() || !rewards->is_array()) {
    Log::Error("assets", path + ": rewards: expected a list of {\"unit\", \"amount\"}");
    return table;
  }
  // Entries past the 31st are ignored without being checked.
  for (size_t i = 0; i < rewards->size() && i < MAX_DAYS; ++i) {
    const json& r = (*rewards)[i];
    // The contains tests must come before the lookups, since indexing a const object with an
    // absent key is undefined. The upper limit keeps the amount within int32_t.
    if (!r.is_object() || !r.contains("unit") || !r["unit"].is_string() || !r.contains("amount") ||
        !r["amount"].is_number_integer() || r["amount"].get<int64_t>() < 0 ||
        r["amount"].get<int64_t>() > 1000000) {
      Log::Error("assets", path + ": rewards[" + std::to_string(i) +
                               "]: expected {\"unit\": text, \"amount\": 0 to 1000000}");
      // A bad entry discards the whole table; skipping it would move each later reward to an
      // earlier day.
      return {};
    }
    table.push_back({r["unit"].get<std::string>(), r["amount"].get<int32_t>()});
  }
  return table;
}

DailyRewardCalendar::DailyRewardCalendar(std::string folder, std::vector<DailyReward> table,
                                         std::function<Moment()> clock)
    : _path(folder + "/" + FILE_NAME), _table(std::move(table)), _clock(std::move(clock)) {
  // The clock must be set before Load, which reads it when the record is damaged.
  if (!_clock) _clock = &SystemNow;
  Load();
}

DailyRewardCalendar& DailyRewardCalendar::Instance() {
  auto& c = Installed();
  if (!c)
    c = std::make_unique<DailyRewardCalendar>(
        Application::persistentDataPath(), LoadTable(Application::dataPath() + "/" + TABLE_FILE));
  return *c;
}

void DailyRewardCalendar::SetInstance(std::unique_ptr<DailyRewardCalendar> calendar) {
  Installed() = std::move(calendar);
}

void DailyRewardCalendar::Load() {
  FileService::RemoveStaleTemporaries(_path);
  FileReadResult read = FileService::ReadWhole(_path, MAX_FILE_BYTES);
  // No record means a first run, so the defaults stay and the first reward is ready. Other read
  // failures fall through and are handled as a damaged record.
  if (read.status == FileReadResult::Status::Missing) return;
  json j = read.ok() ? json::parse(read.data, nullptr, false) : json();
  try {
    if (!j.is_object()) throw std::runtime_error("not an object");
    _lastClaimDay = j.at("lastClaimDay").get<int64_t>();
    _lastClaimUtc = j.at("lastClaimUtc").get<int64_t>();
    _streak = j.at("streak").get<int>();
    // dayIndex takes (_streak - 1) % n, which would be -1 for a streak of 0 and no valid table
    // index.
    if (_streak < 1) throw std::runtime_error("bad streak");
    _claimedBefore = true;
    if (auto p = j.find("pending"); p != j.end() && p->is_object())
      _pending = DailyReward{p->at("unit").get<std::string>(), p->at("amount").get<int32_t>()};
  } catch (const std::exception&) {
    // A damaged record must not hand out a second reward today: treat it as claimed today.
    Log::Warning("rewards", _path + ": unreadable; today counts as claimed");
    // An exception may come after some fields were already assigned, so all five are overwritten
    // here.
    Moment now = _clock();
    _claimedBefore = true;
    _lastClaimDay = now.localDay;
    _lastClaimUtc = now.utcSec;
    _streak = 1;
    _pending.reset();
  }
}

bool DailyRewardCalendar::Store(std::string* error) {
  json j{{"lastClaimDay", _lastClaimDay},
         {"lastClaimUtc", _lastClaimUtc},
         {"streak", _streak},
         {"pending", nullptr}};
  if (_pending) j["pending"] = {{"unit", _pending->unit}, {"amount", _pending->amount}};
  FileWriteResult w = FileService::ReplaceWhole(_path, j.dump(1));
  if (!w.ok()) {
    Log::Warning("rewards", "cannot store the daily reward: " + w.error);
    if (error) *error = w.error;
    return false;
  }
  return true;
}

DailyRewardCalendar::Status DailyRewardCalendar::status() const {
  if (!_claimedBefore) return Status::Ready;
  Moment now = _clock();
  // The UTC test comes first to catch a clock set back. The day test uses <= because travelling
  // west can lower the local day while UTC moves on: claimed on day 100, a local day of 99 still
  // counts as claimed.
  if (now.utcSec < _lastClaimUtc) return Status::ClockBehind;
  if (now.localDay <= _lastClaimDay) return Status::ClaimedToday;
  return Status::Ready;
}

// With seven entries and a streak of 7, the index is 6 on the day of the claim and 7 % 7 = 0 the
// next day. After a missed day it is 0 too.
int DailyRewardCalendar::dayIndex() const {
  if (_table.empty()) return 0;
  int n = static_cast<int>(_table.size());
  if (status() != Status::Ready) return (_streak - 1) % n;
  bool continues = _claimedBefore && _clock().localDay == _lastClaimDay + 1;
  return continues ? _streak % n : 0;
}

int DailyRewardCalendar::claimedInCycle() const {
  return status() == Status::Ready ? dayIndex() : dayIndex() + 1;
}

int DailyRewardCalendar::streak() const {
  if (!_claimedBefore) return 0;
  int64_t today = _clock().localDay;
  // Yesterday's claim still counts, because today's can yet extend the run.
  return today <= _lastClaimDay + 1 ? _streak : 0;
}

int64_t DailyRewardCalendar::secondsUntilTomorrow() const {
  std::time_t t = static_cast<std::time_t>(_clock().utcSec);
  std::tm local{};
  localtime_r(&t, &local);
  // mktime normalizes an overflowing date such as the 32nd, and tm_isdst = -1 makes it work out
  // daylight saving itself, so days of 23 or 25 hours are measured correctly.
  local.tm_mday += 1;
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  local.tm_isdst = -1;
  int64_t left = static_cast<int64_t>(std::mktime(&local)) - static_cast<int64_t>(t);
  return left > 0 ? left : 0;
}

bool DailyRewardCalendar::Claim(std::string* error) {
  if (_table.empty()) {
    if (error) *error = "there is no reward table";
    return false;
  }
  if (status() != Status::Ready) {
    if (error) *error = "today's reward is not ready";
    return false;
  }
  Moment now = _clock();
  // The index and `continues` must be computed before the fields change, since both depend on the
  // previous claim's day.
  int index = dayIndex();
  bool continues = _claimedBefore && now.localDay == _lastClaimDay + 1;
  // The record first: what is on disk decides, so a crash from here on cannot pay twice.
  auto before = std::make_tuple(_claimedBefore, _lastClaimDay, _lastClaimUtc, _streak, _pending);
  _claimedBefore = true;
  _lastClaimDay = now.localDay;
  _lastClaimUtc = now.utcSec;
  _streak = continues ? _streak + 1 : 1;
  _pending = _table[static_cast<size_t>(index)];
  if (!Store(error)) {
    // Restoring the old state leaves the day unclaimed in memory, so the player can try again.
    std::tie(_claimedBefore, _lastClaimDay, _lastClaimUtc, _streak, _pending) = before;
    return false;
  }
  DeliverPending();
  return true;
}

void DailyRewardCalendar::DeliverPending() {
  if (!_pending || !OnClaim.HasHandlers()) return;
  // Handlers get a copy, and the pending mark is cleared only after they return.
  DailyReward reward = *_pending;
  OnClaim.Invoke(reward);
  _pending.reset();
  Store(nullptr);
}

}  // namespace engine
