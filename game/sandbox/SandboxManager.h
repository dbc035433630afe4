#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace game {

/// Owns the world angle of the game scene: each quarter turn is added to the angle, turns the
/// physics gravity by the same quarter and is told to the registered listeners. Also carries
/// the game-over menu's restart, resume and return commands.
class SandboxManager : public engine::Component {
  QT_COMPONENT(SandboxManager, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// The instance of the running game scene, or null.
  static SandboxManager* singleton() { return _singleton.Get(); }

  /// The scene's player object. (A plain object reference until the player class exists; it
  /// will become a reference to the Player component.)
  engine::GameObject* Player() const { return _player.Get(); }
  /// Degrees, counter-clockwise positive: one of -270, -180, -90, 0, 90, 180, 270.
  float WorldAngle() const { return _worldAngle; }
  /// Strength of the physics gravity, units/s^2.
  float gravity() const { return _gravity; }

  /// Handlers told the new world angle (degrees), in registration order.
  engine::Event<float> OnWorldAngleChanged;

  /// Turns the world by `direction` quarter turns (the player passes +1 or -1).
  void RotateWorld(float direction);

  /// Game-over menu: reload the running scene.
  void RestartGame();
  /// Game-over menu: a rewarded video whose reward revives the flock; nothing without an ad
  /// manager.
  void ResumeGame();
  /// Game-over menu: back to the title menu.
  void ReturnToMenu();

  // What the game-over menu asks of the folders above (they listen; see GameRegistration).
  /// The application manager reloads the running scene and sets `handled`; unhandled, the
  /// scene reloads itself.
  static inline engine::Event<bool&> OnRestartGame;
  /// The ad manager plays a rewarded video whose reward revives the flock.
  static inline engine::Event<> OnResumeWithAd;
  /// The application manager goes back to the title menu.
  static inline engine::Event<> OnReturnToMenu;

 private:
  static inline engine::Handle<SandboxManager> _singleton;
  engine::Handle<engine::GameObject> _player;
  float _worldAngle = 0;
  float _gravity = 20;
};

}  // namespace game
