#pragma once

#include "engine/core/Component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

/// The title menu's banner for reminders that fell due while no desktop notification service
/// could show them: at the menu's start it takes them from the notification service and shows
/// the latest for a few seconds (or until closed).
class ReminderBanner : public engine::Component {
  QT_COMPONENT(ReminderBanner, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void Close();

  bool shown() const { return _shown; }

 private:
  engine::Handle<engine::GameObject> _panel;
  engine::Handle<engine::Text> _title;
  engine::Handle<engine::Text> _text;
  float _showSec = 8.0f;
  float _hideAt = 0;
  bool _shown = false;
};

}  // namespace game
