/*
 * Switches a body between water and air handling: it swaps drag, angular drag and gravity scale,
 * turns a continuous particle effect on or off, and may spawn a one-off splash. Submerge stores
 * the new state and hands it to ProcessEffects, which works on the rigidbody that Awake looked up,
 * so the physics part needs Awake to have run. Physics and the continuous effect follow each call,
 * while the splash also has to pass a time and a speed test.
 */
#include "game/bipeds/Submergable.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "game/sandbox/Globals.h"

namespace game {

QT_DEFINE_COMPONENT(Submergable)

Submergable::Submergable(const Submergable& o)
    : engine::Component(o),
      _entryVelocityScale(o._entryVelocityScale),
      _entryGravityScale(o._entryGravityScale),
      _entryDrag(o._entryDrag),
      _entryAngularDrag(o._entryAngularDrag),
      _exitGravityScale(o._exitGravityScale),
      _exitDrag(o._exitDrag),
      _exitAngularDrag(o._exitAngularDrag),
      _entryEffect(o._entryEffect),
      _entryVelocityDisplacementDistance(o._entryVelocityDisplacementDistance),
      _exitEffect(o._exitEffect),
      _exitVelocityDisplacementDistance(o._exitVelocityDisplacementDistance),
      _velocityMagnitudeMinimum(o._velocityMagnitudeMinimum),
      _nextEffectDelay(o._nextEffectDelay),
      _stayEffect(o._stayEffect) {}

void Submergable::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_entryVelocityScale);
  QT_FIELD(_entryGravityScale);
  QT_FIELD(_entryDrag);
  QT_FIELD(_entryAngularDrag);
  QT_FIELD(_exitGravityScale);
  QT_FIELD(_exitDrag);
  QT_FIELD(_exitAngularDrag);
  QT_FIELD(_entryEffect);
  QT_FIELD(_entryVelocityDisplacementDistance);
  QT_FIELD(_exitEffect);
  QT_FIELD(_exitVelocityDisplacementDistance);
  QT_FIELD(_velocityMagnitudeMinimum);
  QT_FIELD(_nextEffectDelay);
  QT_FIELD(_stayEffect);
}

void Submergable::Awake() {
  _boxCollider = GetComponent<engine::BoxCollider2D>();
  _rigidbody = GetComponent<engine::Rigidbody2D>();
}

void Submergable::Submerge(bool state) {
  _submerged = state;
  ProcessEffects(state);
}

void Submergable::ProcessEffects(bool state) {
  engine::Rigidbody2D* rb = _rigidbody.Get();
  if (rb) {
    // The scale multiplies the current velocity, so a second entry call slows the body again: at
    // 0.5, 8 units/s becomes 4, then 2. The speed test below sees the slowed value.
    if (state) rb->SetVelocity(rb->velocity() * engine::Mathf::Clamp01(_entryVelocityScale));
    rb->SetDrag(state ? _entryDrag : _exitDrag);
    rb->SetAngularDrag(state ? _entryAngularDrag : _exitAngularDrag);
    rb->SetGravityScale(state ? _entryGravityScale : _exitGravityScale);
  }
  if (engine::ParticleSystem* stay = _stayEffect.Get()) {
    stay->SetEmissionEnabled(state);
    if (!state) stay->Clear();
  }

  float now = engine::Time::time();
  // Entry and exit share this timer. With a delay of 0.25, a splash attempt at 10.0 holds back
  // both kinds until 10.25, though the physics above has already switched.
  if (now < _nextEffectTime) return;
  // The throttle is spent even when the splash is skipped below.
  _nextEffectTime = now + _nextEffectDelay;
  // Without a rigidbody the direction is zero and the speed test is skipped, so the splash appears
  // at the object's own position.
  engine::Vector2 direction = rb ? rb->velocity().Normalized() : engine::Vector2{};
  if (rb && rb->velocity().Magnitude() <= _velocityMagnitudeMinimum) return;

  const engine::GameObject* effect = state ? _entryEffect.Get() : _exitEffect.Get();
  if (!effect) return;
  float distance = state ? _entryVelocityDisplacementDistance : _exitVelocityDisplacementDistance;
  engine::Transform* t = transform();
  engine::Transform* parent = nullptr;
  if (Globals* g = Globals::singleton()) parent = g->containers.effects.Get();
  engine::Instantiate(effect, t->position() + engine::Vector3(direction * distance), t->rotation(),
                      parent);
}

}  // namespace game
