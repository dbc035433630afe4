#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
struct DailyReward;
class GameObject;
}  // namespace engine

namespace game {

/// The reminder side of the title menu: on the very first start it registers the game's
/// notification channel and clears the starting coins; a claimed daily reward credits its
/// coins, schedules the reminder a day later and plays the menu's splash sound.
class NotificationManager : public engine::Component {
  QT_COMPONENT(NotificationManager, engine::Component)

 public:
  static constexpr const char* NOTI_CHNL_ID = "chan_1";
  static constexpr const char* PREF_FIRST_TIME = "fsttime";
  static constexpr const char* REMINDER_TITLE = "Daily Reward";
  static constexpr const char* REMINDER_TEXT = "Ready!";

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  /// Registers the channel "chan_1" ("Local Schedule", default importance).
  void setNotificationChannel();
  /// Schedules the reminder for this local time tomorrow.
  void setNotificationSchedule();
  /// The game's part of a daily-reward claim: coins (unit "coins" only) and a save, the
  /// reminder, the splash sound; in that order.
  void OnDailyRewardClaimed(engine::DailyReward reward);

  /// The scene's notification manager, or null.
  static NotificationManager* Find();
  /// Seconds since the epoch of the same local time one calendar day after `utcSec`.
  static int64_t OneDayLater(int64_t utcSec);

 private:
  void PlaySplash();

  /// The menu's sound object: its splash plays on a claim.
  engine::Handle<engine::GameObject> _menuSound;
  engine::Connection _claims;
};

}  // namespace game
