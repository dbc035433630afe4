#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/Enums.h"
#include "game/input/Controllable.h"

namespace engine {
class Rigidbody2D;
class BoxCollider2D;
class SpriteRenderer;
}  // namespace engine

namespace game {

class BipedDesign;
class BipedOwner;
class CollisionList;
class Submergable;

/// One walking character of the flock. It writes its own velocity every frame in its own turned
/// frame (a constant-speed fall along its own down, a decaying jump and bounce along its up),
/// grounds itself once per physics step from the contacts of the previous step, and turns by a
/// quarter on every world rotation so its down always matches gravity. It carries the one-time
/// second chance of a game (continue menu, revival count-down) and the power-ups.
class Biped : public Controllable {
  QT_COMPONENT(Biped, Controllable)

 public:
  Biped() = default;
  /// A copy keeps the tuning values and the authored revive state, not the run-time state.
  Biped(const Biped& other);

  void Reflect(engine::FieldVisitor& v) override;

  // Engine steps.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;

  // Controllable.
  using Controllable::SetAspects;
  void SetAspects(Controllable* player, std::shared_ptr<game::Controller> controller) override;
  void ConnectInput(game::Controller& controller, engine::Connections& input) override;

  // Controller handlers.
  /// Horizontal input, -1..1; also sets the facing.
  void Move(float direction);
  void Jump();
  /// +1 or -1 quarter turns, counter-clockwise positive, like the world's gravity.
  void Rotate(float direction);

  void ConstrainHorizontalVelocity(bool state);

  /// The last commanded velocity in the biped's own frame (x along right, y along up).
  engine::Vector2 RelativeVelocity() const;
  /// Commands a velocity in the biped's own frame; the rigid body gets it at once.
  void SetRelativeVelocity(engine::Vector2 relative);

  /// Grounding from the contacts of the last physics step; at most once per physics step.
  void UpdateGrounding();
  void UpdateVerticalVelocity();
  void UpdateGroupingVelocity();
  /// The revival count-down: clears it once game time has passed respawnDuration.
  void checkRespawnDuration();

  // Life cycle.
  void SetDesign(const BipedDesign& bipedDesign);
  void Die();
  void Respawn(engine::Vector3 position, engine::Quaternion rotation);
  void Powerup(PickupType powerupType);
  /// Creates one self-removing effect at `position`, turned and scaled like the biped, under
  /// the effects container. Nothing (null) for a null template.
  engine::GameObject* CreateEffect(const engine::GameObject* effectTemplate,
                                   engine::Vector3 position);
  /// The same, running on unscaled time: it plays out over a stopped game (a death).
  void CreateUnscaledEffect(const engine::GameObject* effectTemplate, engine::Vector3 position);
  /// The moment of a first death: the biped's death effect plays and the biped vanishes from
  /// view, while it stays where it is for a revival. ShowAgain brings it back.
  void Vanish();
  void ShowAgain();
  bool Vanished() const { return _vanished; }

  // Derived values.
  float CurrentMovementSpeed() const;
  float CurrentMovementScale() const;
  bool Submerged() const;
  bool Dead() const { return _dead; }
  bool Grounded() const { return _grounded; }
  bool RendererVisible() const;
  bool UseNitroSpeed() const { return _useNitroSpeed; }
  float JumpVelocity() const { return _jumpVelocity; }
  float BounceVelocity() const { return _bounceVelocity; }
  const std::string& DesignName() const { return _name; }
  const engine::GameObject* Effect() const { return _effect.Get(); }
  bool IsDeadFirstTime() const { return isDeadFirstTime; }
  bool IsResumeFinished() const { return isReusmeFinished; }

  /// A revival count-down is running on this biped.
  bool isWaitingMenuResume = false;
  /// Game time (seconds) at which the revival count-down ends.
  float respawnDuration = -1.0f;

 private:
  void Initialize();
  void RunSpawnEffects();
  void PowerupNormal();
  void PowerupNitro();
  void PowerupNormous();
  /// The flock this biped belongs to: its player aspect when set, else the scene's.
  BipedOwner* ScenePlayer();

  // Tuning values (set on the template).
  float _normousScale = 1.5f;
  float _nitroMovementSpeedAddition = 3.0f;
  float _maxGroundAngle = 50.0f;
  float _movementSpeed = 5.0f;
  float _airborneMovementSpeed = 4.0f;
  float _defaultMovementScale = 1.0f;
  float _submergedMovementScale = 0.5f;
  float _spawnUpwardVelocity = 8.0f;
  float _gravity = 10.0f;
  engine::Vector2 _jumpForceRange{9.0f, 10.0f};

  // Run-time state.
  std::string _name;
  engine::Handle<engine::GameObject> _effect;
  engine::Handle<CollisionList> _collisionList;
  engine::Handle<Submergable> _submergable;
  engine::Handle<engine::Rigidbody2D> _rigidbody;
  engine::Handle<engine::BoxCollider2D> _boxCollider;
  engine::Handle<engine::SpriteRenderer> _spriteRenderer;
  engine::Handle<engine::Component> _scenePlayer;  ///< the owner found in the scene
  engine::ObjectId _ownerOf;                       ///< the player object _owner was cast from
  BipedOwner* _owner = nullptr;                    ///< valid while that object lives
  bool _grounded = false;
  bool _dead = false;
  bool _vanished = false;
  engine::Vector2 _unappliedVelocity;
  uint64_t _groundingCheckedTime = 0;
  bool _useNitroSpeed = false;
  float _jumpVelocity = 0.0f;
  float _bounceVelocity = 0.0f;
  bool isReusmeFinished = false;
  bool isDeadFirstTime = false;
};

}  // namespace game
