#pragma once

#include "engine/core/Component.h"

namespace engine {
class BoxCollider2D;
class ParticleSystem;
class Rigidbody2D;
}  // namespace engine

namespace game {

/// Changes a moving body's physics and shows splashes when it enters or leaves water (the
/// water bodies call Submerge). Every biped carries one. Splashes are throttled by game time
/// and need a speed above a minimum.
class Submergable : public engine::Component {
  QT_COMPONENT(Submergable, engine::Component)

 public:
  Submergable() = default;
  /// A copy keeps the tuning values; its state and component references start fresh.
  Submergable(const Submergable& other);

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;

  bool Submerged() const { return _submerged; }
  /// Entry (true) or exit (false) of a water body's area; the effects run either way.
  void Submerge(bool state);
  float NextEffectTime() const { return _nextEffectTime; }

 private:
  void ProcessEffects(bool state);

  bool _submerged = false;
  float _entryVelocityScale = 0.5f;  ///< 0..1, applied once on entry
  float _entryGravityScale = 0.3f;
  float _entryDrag = 2.0f;
  float _entryAngularDrag = 2.0f;
  float _exitGravityScale = 1.0f;
  float _exitDrag = 0.0f;
  float _exitAngularDrag = 0.05f;
  engine::Handle<engine::GameObject> _entryEffect;  ///< splash template, or none
  float _entryVelocityDisplacementDistance = 0.3f;  ///< world units ahead of the body
  engine::Handle<engine::GameObject> _exitEffect;
  float _exitVelocityDisplacementDistance = 0.3f;
  float _velocityMagnitudeMinimum = 1.0f;  ///< units/s
  float _nextEffectDelay = 0.25f;          ///< seconds of game time
  float _nextEffectTime = 0.0f;            ///< game time
  engine::Handle<engine::ParticleSystem> _stayEffect;
  engine::Handle<engine::BoxCollider2D> _boxCollider;
  engine::Handle<engine::Rigidbody2D> _rigidbody;
};

}  // namespace game
