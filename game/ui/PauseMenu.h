#pragma once

#include "engine/core/Component.h"

namespace game {

/// Pauses a game in play: Escape, P, the pad's Start, the pause button on screen, or the
/// window losing the focus stop game time, show the pause panel and quieten the music. The
/// panel's buttons resume, restart, open the settings or go back to the menu. Escape and the
/// pad's B on the panel resume (as its back action); P and Start resume too. A game already
/// stopped (the continue menu, a completed level, the video) is not paused over.
class PauseMenu : public engine::Component {
  QT_COMPONENT(PauseMenu, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;
  void OnDestroy() override;

  /// Pauses when the game is in play; nothing otherwise.
  void Pause();
  /// Hides the panel and lets game time run again.
  void Resume();

  bool paused() const { return _paused; }
  /// Whether the game could be paused now.
  bool CanPause() const;

  /// The scene's pause menu, or null.
  static PauseMenu* Find();

 private:
  bool StartPressed();

  engine::Handle<engine::GameObject> _panel;
  bool _paused = false;
  bool _startWasDown = false;
};

}  // namespace game
