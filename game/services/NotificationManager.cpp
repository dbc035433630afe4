/*
 * Connects the daily reward calendar to the player's coins, the reminder and the menu sound. Awake
 * subscribes to the claim event, so the handler is already in place when Start asks the calendar
 * to deliver a pending claim. Each claim then runs through one handler, which pays, schedules and
 * plays the splash. The first-start work is guarded by a stored preference.
 */
#include "game/services/NotificationManager.h"

#include <ctime>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Prefs.h"
#include "engine/services/DailyRewardCalendar.h"
#include "engine/services/NotificationService.h"
#include "game/gameplay/GameManager.h"
#include "game/services/SplashSound.h"

namespace game {

QT_DEFINE_COMPONENT(NotificationManager)

void NotificationManager::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_menuSound);
}

NotificationManager* NotificationManager::Find() {
  return engine::Lifecycle::FindObjectOfType<NotificationManager>();
}

void NotificationManager::Awake() {
  _claims = engine::DailyRewardCalendar::Instance().OnClaim.Add(
      this, &NotificationManager::OnDailyRewardClaimed);
}

void NotificationManager::Start() {
  // The preference is written last, so a start cut short before that point repeats the whole block
  // next time.
  if (engine::Prefs::GetInt(PREF_FIRST_TIME, 0) == 0) {
    setNotificationChannel();
    if (GameManager* manager = GameManager::singleton()) manager->deleteAllCoins();
    engine::Prefs::SetInt(PREF_FIRST_TIME, 1);
  }
  // A claim recorded just before the game went down is paid now.
  engine::DailyRewardCalendar::Instance().DeliverPending();
}

void NotificationManager::setNotificationChannel() {
  engine::NotificationChannel channel;
  channel.id = NOTI_CHNL_ID;
  channel.name = "Local Schedule";
  channel.importance = 3;
  channel.description = "Generic notifications";
  engine::NotificationService::Instance().RegisterChannel(channel);
}

int64_t NotificationManager::OneDayLater(int64_t utcSec) {
  std::time_t t = static_cast<std::time_t>(utcSec);
  std::tm local{};
  localtime_r(&t, &local);
  // The same wall-clock time tomorrow, across a daylight-saving change too.
  local.tm_mday += 1;
  // A negative flag makes mktime work out daylight saving for the new date itself. It also
  // normalises the day: 31 January becomes day 32 and comes out as 1 February.
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

void NotificationManager::setNotificationSchedule() {
  engine::LocalNotification n;
  n.title = REMINDER_TITLE;
  n.text = REMINDER_TEXT;
  n.channelId = NOTI_CHNL_ID;
  n.fireTimeSec = OneDayLater(static_cast<int64_t>(std::time(nullptr)));
  engine::NotificationService::Instance().Schedule(n);
}

void NotificationManager::OnDailyRewardClaimed(engine::DailyReward reward) {
  // A reward in another unit credits nothing here but still gets its reminder and splash.
  if (reward.unit == "coins") {
    if (GameManager* manager = GameManager::singleton(); manager && manager->Profile()) {
      manager->Profile()->AddCoins(reward.amount);
      manager->SaveProfile();
    }
  }
  setNotificationSchedule();
  PlaySplash();
}

void NotificationManager::PlaySplash() {
  engine::GameObject* sound = _menuSound.Get();
  if (SplashSound* ui = sound ? sound->GetComponent<SplashSound>() : nullptr) ui->playSplash();
}

}  // namespace game
