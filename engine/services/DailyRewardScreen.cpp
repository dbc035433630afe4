/*
 * Draws the daily-reward calendar into authored UI objects and passes the player's claim on to it.
 * Start hands over any pending reward before the first Refresh, and Update repeats Refresh about
 * once a second. Refresh reads the calendar afresh and rewrites the cells, texts and button state,
 * so the screen keeps no reward state of its own beyond the last status line.
 */
#include "engine/services/DailyRewardScreen.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/services/DailyRewardCalendar.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace engine {

QT_DEFINE_COMPONENT(DailyRewardScreen)

namespace {

// Gives null for a missing cell, child or Text component, so a cell authored without some part is
// still usable.
Text* ChildText(GameObject* cell, const char* name) {
  Transform* t = cell ? cell->transform()->Find(name) : nullptr;
  return t ? t->gameObject()->GetComponent<Text>() : nullptr;
}

void ShowChild(GameObject* cell, const char* name, bool on) {
  if (Transform* t = cell ? cell->transform()->Find(name) : nullptr) t->gameObject()->SetActive(on);
}

// Hours are not padded: 3725 seconds gives "1:02:05".
std::string Clock(int64_t sec) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", static_cast<int>(sec / 3600),
                static_cast<int>(sec / 60 % 60), static_cast<int>(sec % 60));
  return buf;
}

// Coins go without a unit, as in "+50"; another unit is appended after a space.
std::string AmountText(const DailyReward& r) {
  return "+" + std::to_string(r.amount) + (r.unit == "coins" ? "" : " " + r.unit);
}

}  // namespace

void DailyRewardScreen::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_dayCells);
  QT_FIELD(_status);
  QT_FIELD(_streakText);
  QT_FIELD(_claimButton);
  QT_FIELD(_claimLabel);
}

void DailyRewardScreen::Start() {
  // A claim recorded before a crash is paid as soon as the calendar is shown again.
  DailyRewardCalendar::Instance().DeliverPending();
  Refresh();
}

void DailyRewardScreen::Update() {
  // The count-down to tomorrow changes once a second; so does the day itself at midnight.
  if (Time::unscaledTime() < _nextRefresh) return;
  Refresh();
}

void DailyRewardScreen::Claim() {
  // Refreshing here shows the claim at once instead of at the next timed refresh. A failed claim
  // leaves the screen as it is.
  if (DailyRewardCalendar::Instance().Claim()) Refresh();
}

void DailyRewardScreen::Refresh() {
  _nextRefresh = Time::unscaledTime() + 1.0f;
  DailyRewardCalendar& c = DailyRewardCalendar::Instance();
  const auto& table = c.table();
  DailyRewardCalendar::Status status = c.status();
  // `today` is a zero-based index and `claimed` a count. With seven entries and the third claimed
  // today they are 2 and 3, so cells 0 to 2 show "Claimed" and cell 2 also shows "Today".
  int today = c.dayIndex(), claimed = c.claimedInCycle();
  for (size_t i = 0; i < _dayCells.size(); ++i) {
    GameObject* cell = _dayCells[i].Get();
    if (!cell) continue;
    bool used = i < table.size();
    cell->SetActive(used);
    if (!used) continue;
    if (Text* caption = ChildText(cell, "Caption"))
      caption->SetText("Day " + std::to_string(i + 1));
    if (Text* amount = ChildText(cell, "Amount")) amount->SetText(AmountText(table[i]));
    ShowChild(cell, "Claimed", static_cast<int>(i) < claimed);
    ShowChild(cell, "Today",
              static_cast<int>(i) == today && status != DailyRewardCalendar::Status::ClockBehind);
  }
  bool ready = status == DailyRewardCalendar::Status::Ready && !table.empty();
  // The empty table is tested first because the calendar's status does not take the table into
  // account.
  if (table.empty())
    _statusLine = "No rewards today";
  else if (ready)
    _statusLine = "Your day " + std::to_string(today + 1) + " reward is ready!";
  else if (status == DailyRewardCalendar::Status::ClaimedToday)
    _statusLine = "Next reward in " + Clock(c.secondsUntilTomorrow());
  else
    _statusLine = "Your clock is behind your last claim";
  if (Text* t = _status.Get()) t->SetText(_statusLine);
  if (Text* t = _streakText.Get()) {
    int s = c.streak();
    t->SetText(s == 0   ? "Claim every day to build a streak"
               : s == 1 ? "Streak: 1 day"
                        : "Streak: " + std::to_string(s) + " days");
  }
  if (Button* b = _claimButton.Get()) b->SetInteractable(ready);
  // With the clock behind, the button is disabled but keeps the label "Claim", so the status line
  // alone explains the wait.
  if (Text* t = _claimLabel.Get())
    t->SetText(ready || status == DailyRewardCalendar::Status::ClockBehind ? "Claim" : "Claimed");
}

}  // namespace engine
