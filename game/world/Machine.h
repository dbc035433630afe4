#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class AudioSource;
class SpriteRenderer;
}  // namespace engine

namespace game {

/// A moving hazard of a chamber: a crusher or piston that pushes out along its own down
/// direction, waits, pulls back home, waits, and so on, optionally spinning (a saw blade). It
/// moves, spins and sounds only while its sprite is visible; its delays count game time
/// regardless. A Surface on the same object decides what touching it does to a biped.
class Machine : public engine::Component {
  QT_COMPONENT(Machine, engine::Component)

 public:
  /// Squared distance to the target below which a move counts as finished.
  static constexpr float MOVEMENT_DIRECTION_CHANGE_SQUARE_MAGNITUDE = 0.1f;

  Machine() = default;
  /// A copy keeps the tuning values; the run-time state starts fresh.
  Machine(const Machine& o);

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  /// Machine layer, the sprite, and the two end points from where the machine stands now.
  void Initialize();
  void UpdateMovement();
  void UpdateRotation();

  float PushDistance() const { return _pushDistance; }
  float PushMovementSpeed() const { return _pushMovementSpeed; }
  float PullMovementSpeed() const { return _pullMovementSpeed; }
  float RotationSpeed() const { return _rotationSpeed; }
  engine::Vector3 StartingPosition() const { return _startingPosition; }
  engine::Vector3 PushedPosition() const { return _pushedPosition; }
  /// False: the current or next move goes out; true: it goes back home.
  bool Pushing() const { return _pushing; }
  bool AllowMove() const { return _allowMove; }
  float NextMoveTime() const { return _nextMoveTime; }

 private:
  void PlaySound(const engine::Handle<engine::AudioSource>& sound);

  float _pushDistance = 1.0f;
  float _pushStartDelay = 1.0f;     ///< seconds after returning home
  float _pushMovementSpeed = 1.0f;  ///< units/s of the return home
  engine::Handle<engine::GameObject> _fullyPushedEffect;
  float _fullyPushedEffectDistanceAdditve = 0.0f;
  engine::Handle<engine::AudioSource> _pushSound;
  engine::Handle<engine::AudioSource> _fullyPushedSound;
  float pullStartDelay = 1.0f;      ///< seconds after a push
  float _pullMovementSpeed = 1.0f;  ///< units/s of the push out
  engine::Handle<engine::AudioSource> _pullSound;
  engine::Handle<engine::AudioSource> _fullyPulledSound;
  float _rotationSpeed = 0.0f;  ///< degrees/s, counter-clockwise

  engine::Handle<engine::SpriteRenderer> _spriteRenderer;
  engine::Vector3 _startingPosition;
  engine::Vector3 _pushedPosition;
  bool _pushing = false;
  bool _allowMove = false;
  float _nextMoveTime = 0.0f;
};

}  // namespace game
