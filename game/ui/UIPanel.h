#pragma once

#include "engine/core/Component.h"
#include "game/gameplay/LeavingPanel.h"

namespace game {

/// A panel that leaves as it came: Hide plays the "hide" animation of every animation set in
/// the panel (the window scaling out, the shade fading) and deactivates the panel when they
/// are done; a panel without one goes at once. While it leaves it takes no keys or pad
/// presses, so a second press cannot confirm a button that is on its way out.
class UIPanel : public engine::Component, public LeavingPanel {
  QT_COMPONENT(UIPanel, engine::Component)

 public:
  static constexpr const char* HIDE = "hide";

  void OnEnable() override;

  /// Shows the panel (its "show" animations start as it becomes active).
  void Show();
  void Hide() override;
  /// The panel is on its way out.
  bool hiding() const { return _hiding; }

  /// Hides `panel` through its UIPanel when it has one, else deactivates it.
  static void HideOrDeactivate(engine::GameObject* panel);

 private:
  bool _hiding = false;
};

}  // namespace game
