#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Button;
class GameObject;
class Text;

/// The daily-reward calendar's own screen: one cell per day of the reward table, the claim
/// button and a line saying what happens next. A cell is an authored object with the children
/// "Caption" (text, "Day N"), "Amount" (text), "Claimed" (shown once claimed) and "Today"
/// (shown on the day a claim would pay or paid today). Cells beyond the table hide themselves.
class DailyRewardScreen : public Component {
  QT_COMPONENT(DailyRewardScreen, Component)

 public:
  void Reflect(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  /// Claims today's reward (the claim button's action).
  void Claim();
  /// Brings every text and mark up to date with the calendar.
  void Refresh();

  const std::string& statusLine() const { return _statusLine; }

 private:
  std::vector<Handle<GameObject>> _dayCells;
  Handle<Text> _status;
  Handle<Text> _streakText;
  Handle<Button> _claimButton;
  Handle<Text> _claimLabel;
  std::string _statusLine;
  float _nextRefresh = 0;
};

}  // namespace engine
