#pragma once

#include <vector>

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/bipeds/DizzyView.h"
#include "game/input/Controllable.h"

namespace engine {
class Camera;
class Rigidbody2D;
}  // namespace engine

namespace game {

class Biped;

/// The camera of the game scene: follows one biped with a fixed offset, turns with the world by
/// quarter turns, and converts touches to points of the play plane. Every world rotation adds
/// nausea; at the threshold control is switched off, the view spins and the UI is told, until
/// the nausea has cooled to zero. A biped's final death shakes the view. Needs an engine Camera
/// on its own object. Game time and frame time here are scaled: a paused game stands still.
class GameCamera : public Controllable, public DizzyView {
  QT_COMPONENT(GameCamera, Controllable)

 public:
  GameCamera() = default;
  /// A copy keeps the tuning values; its state starts fresh.
  GameCamera(const GameCamera& other);

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Controllable.
  using Controllable::SetAspects;
  /// Stores both aspects, then registers the rotate handler.
  void SetAspects(Controllable* player, std::shared_ptr<game::Controller> controller) override;
  void ConnectInput(game::Controller& controller, engine::Connections& input) override;

  /// The followed biped, or null (never set, cleared, or destroyed).
  Biped* FollowTarget() const;
  void SetFollowTarget(Biped* biped);
  /// A follow target exists and is not dead.
  bool HasFollowTarget() const;
  /// True while nauseous or without a living follow target: the world should not turn.
  bool SuggestWorldRotationHalt() const;
  engine::Vector2 DepthlessPosition() const;
  /// Puts the camera at `position` + the follow offset (the offset is not turned).
  void PlaceWithOffset(engine::Vector3 position);
  /// Places the scene's game camera (the one made last) at the start of a level; nothing
  /// without one.
  static void PlaceAtLevelStart(engine::Vector3 worldPosition);

  /// Raised when the nausea crosses its threshold (the player tells the UI).
  engine::Event<> OnNauseous;
  /// The nausea has cooled off after making the camera nauseous: control is back.
  engine::Event<> OnRecovered;
  /// The point of the play plane under a screen point (pixels, origin bottom-left).
  engine::Vector2 ScreenToWorldPoint(engine::Vector2 screenPosition) const;

  /// Handler of the controller's rotate event: +1 or -1 quarter turns.
  void Rotate(float direction);
  void AddNausea();
  void StartShake();
  /// A shake of `fraction` of the authored intensity (a lighter one for a first death).
  void StartShake(float fraction);
  void StopShake();

  void UpdatePosition();
  void UpdateRotation();
  void UpdateNausea();
  void UpdateShake();

  float TargetAngle() const { return _targetAngle; }
  bool Nauseous() const override { return _nauseous; }
  float NauseaLevel() const { return _nauseaLevel; }
  float ShakeKillTime() const { return _shakeKillTime; }
  engine::Vector3 FollowOffset() const { return _followOffset; }
  /// The view's roll in degrees, (-180, 180].
  float Roll() const;
  /// How far the followed ninja was drawn to move in each of the last frames, world units,
  /// oldest first (a smooth walk shows steps of one size; a hitch shows a 0).
  const std::vector<float>& RecentFollowSteps() const { return _followSteps; }
  static constexpr size_t FOLLOW_STEPS_KEPT = 30;

 private:
  void AddRoll(float degrees);

  // Tuning values (authored); state fields below them are never stored with the scene.
  float _rotationCorrectionRate = 6.0f;  ///< per second
  float _targetAngle = 0.0f;             ///< degrees, never wrapped
  float _recentMoveDirection = 0.0f;
  engine::Vector3 _followOffset{0, 1, -10};  ///< world units in the camera's turned frame
  float _positionCorrectionRate = 5.0f;      ///< per second
  engine::Handle<Biped> _followTarget;
  engine::Handle<engine::Rigidbody2D> _followBody;  ///< the target's, found for _followBodyOf
  engine::ObjectId _followBodyOf;  ///< at Lifecycle::hierarchyVersion() _followBodyAt
  uint64_t _followBodyAt = 0;
  float _nauseaThreshold = 4.0f;
  float _nauseaAdditionPerRotation = 1.0f;
  float _nauseaCoolRate = 1.0f;              ///< per second
  float _nauseatedRotationAddition = 90.0f;  ///< degrees per second
  bool _nauseous = false;
  float _nauseaLevel = 0.0f;
  float _shakeDuration = 0.6f;   ///< seconds
  float _shakeIntensity = 4.0f;  ///< degrees
  /// With the comfort settings: how much of the shake and of the dizzy spin is left.
  float _reducedShakeScale = 0.2f;
  float _reducedSpinScale = 0.25f;
  float _shakeKillTime = 0.0f;  ///< unscaled time
  float _shakeScale = 1.0f;     ///< of the intensity, for the running shake
  engine::Handle<engine::Camera> _camera;
  std::vector<float> _followSteps;
  engine::Vector2 _lastDrawnTarget;
  bool _hasDrawnTarget = false;
};

}  // namespace game
