#pragma once

#include "engine/core/Component.h"

namespace engine {

class GameObject;

/// Shows its mark (a dot on the daily reward's button) while today's reward waits to be
/// claimed, so the player sees it without opening the calendar.
class DailyRewardBadge : public Component {
  QT_COMPONENT(DailyRewardBadge, Component)

 public:
  void Reflect(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  /// Whether the mark shows.
  bool shown() const;

 private:
  void Refresh();

  Handle<GameObject> _mark;
  float _nextCheck = 0;
};

}  // namespace engine
