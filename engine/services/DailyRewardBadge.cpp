/*
 * Polls the daily-reward calendar and shows a marker object while a claim would pay. Start and
 * Update both go through Refresh, which also schedules the next check one second ahead.
 */
#include "engine/services/DailyRewardBadge.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/services/DailyRewardCalendar.h"

namespace engine {

QT_DEFINE_COMPONENT(DailyRewardBadge)

void DailyRewardBadge::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_mark);
}

void DailyRewardBadge::Start() {
  Refresh();
}

void DailyRewardBadge::Update() {
  // A claim, or midnight, changes it: once a second is soon enough.
  if (Time::unscaledTime() >= _nextCheck) Refresh();
}

bool DailyRewardBadge::shown() const {
  GameObject* mark = _mark.Get();
  return mark && mark->activeSelf();
}

void DailyRewardBadge::Refresh() {
  _nextCheck = Time::unscaledTime() + 1.0f;
  DailyRewardCalendar& c = DailyRewardCalendar::Instance();
  // The calendar can report Ready with an empty table, because its status looks only at the claim
  // record.
  bool ready = !c.table().empty() && c.status() == DailyRewardCalendar::Status::Ready;
  if (GameObject* mark = _mark.Get(); mark && mark->activeSelf() != ready) mark->SetActive(ready);
}

}  // namespace engine
