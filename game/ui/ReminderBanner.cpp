/*
 * Shows a reminder taken from the notification service when the component starts, then hides it
 * after a set time. Start fills the texts, opens the panel and sets the closing time; Update
 * watches that time and calls Close. Without a due reminder the panel is hidden and _shown stays
 * false, so Update does nothing.
 */
#include "game/ui/ReminderBanner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/NotificationService.h"
#include "engine/ui/Text.h"

namespace game {

QT_DEFINE_COMPONENT(ReminderBanner)

void ReminderBanner::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_panel);
  QT_FIELD(_title);
  QT_FIELD(_text);
  QT_FIELD(_showSec);
}

void ReminderBanner::Start() {
  std::vector<engine::LocalNotification> due =
      engine::NotificationService::Instance().TakeBanners();
  if (due.empty()) {
    if (engine::GameObject* panel = _panel.Get()) panel->SetActive(false);
    return;
  }
  // Several missed reminders say the same thing: the latest stands for them all.
  const engine::LocalNotification& n = due.back();
  if (engine::Text* t = _title.Get()) t->SetText(n.title);
  if (engine::Text* t = _text.Get()) t->SetText(n.text);
  if (engine::GameObject* panel = _panel.Get()) panel->SetActive(true);
  _shown = true;
  // Unscaled time keeps the countdown running while game time is stopped. Opened at 2 seconds, the
  // default banner closes at 10.
  _hideAt = engine::Time::unscaledTime() + _showSec;
  engine::Log::Info("notifications", "shown as a banner: " + n.title);
}

void ReminderBanner::Update() {
  if (_shown && engine::Time::unscaledTime() >= _hideAt) Close();
}

void ReminderBanner::Close() {
  _shown = false;
  if (engine::GameObject* panel = _panel.Get()) panel->SetActive(false);
}

}  // namespace game
