/*
 * Moves a machine back and forth between two end points and spins it. Start fixes the points;
 * Update then steps the movement and after it the rotation. The movement is a cycle held in three
 * fields: _pushing gives the direction, _allowMove tells moving from waiting, and _nextMoveTime is
 * when the wait ends.
 */
#include "game/world/Machine.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/sandbox/Globals.h"

namespace game {

QT_DEFINE_COMPONENT(Machine)

Machine::Machine(const Machine& o)
    : engine::Component(o),
      _pushDistance(o._pushDistance),
      _pushStartDelay(o._pushStartDelay),
      _pushMovementSpeed(o._pushMovementSpeed),
      _fullyPushedEffect(o._fullyPushedEffect),
      _fullyPushedEffectDistanceAdditve(o._fullyPushedEffectDistanceAdditve),
      _pushSound(o._pushSound),
      _fullyPushedSound(o._fullyPushedSound),
      pullStartDelay(o.pullStartDelay),
      _pullMovementSpeed(o._pullMovementSpeed),
      _pullSound(o._pullSound),
      _fullyPulledSound(o._fullyPulledSound),
      _rotationSpeed(o._rotationSpeed) {}

void Machine::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_pushDistance);
  QT_FIELD(_pushStartDelay);
  QT_FIELD(_pushMovementSpeed);
  QT_FIELD(_fullyPushedEffect);
  QT_FIELD(_fullyPushedEffectDistanceAdditve);
  QT_FIELD(_pushSound);
  QT_FIELD(_fullyPushedSound);
  QT_FIELD(pullStartDelay);
  QT_FIELD(_pullMovementSpeed);
  QT_FIELD(_pullSound);
  QT_FIELD(_fullyPulledSound);
  QT_FIELD(_rotationSpeed);
}

void Machine::Start() {
  Initialize();
}

void Machine::Update() {
  UpdateMovement();
  UpdateRotation();
}

void Machine::Initialize() {
  gameObject()->SetLayer(Globals::MACHINE_LAYER);
  _spriteRenderer = gameObject()->GetComponentInChildren<engine::SpriteRenderer>(true);
  if (engine::SpriteRenderer* sprite = _spriteRenderer.Get()) sprite->WatchVisibility();
  const engine::Transform* t = transform();
  _startingPosition = t->position();
  // Home is where the machine stands at this call, so calling it again in mid-move would shift
  // both ends. With home (2, 5), up (0, 1) and a distance of 3, the pushed point is (2, 2).
  _pushedPosition = _startingPosition - t->up() * _pushDistance;
}

void Machine::PlaySound(const engine::Handle<engine::AudioSource>& sound) {
  if (engine::AudioSource* s = sound.Get()) s->Play();
}

void Machine::UpdateMovement() {
  // With both speeds zero the machine only spins: no move, sound or effect is started.
  if (_pullMovementSpeed == 0.0f && _pushMovementSpeed == 0.0f) return;
  const engine::SpriteRenderer* sprite = _spriteRenderer.Get();
  // A missing sprite holds the machine still too. A wait that runs out unseen lets the move begin
  // on the first visible frame.
  if (!sprite || !sprite->isVisible()) return;

  const float now = engine::Time::time();
  if (now > _nextMoveTime) {
    // _allowMove is still false only on the frame the wait ends, so the sound starts once per
    // move.
    if (!_allowMove) PlaySound(_pushing ? _pullSound : _pushSound);
    _allowMove = true;
  } else if (!_allowMove) {
    return;
  }

  // The field named for pulling drives the push out, the one named for pushing the return.
  const engine::Vector3 target = _pushing ? _startingPosition : _pushedPosition;
  const float speed = _pushing ? _pushMovementSpeed : _pullMovementSpeed;
  engine::Transform* t = transform();
  const engine::Vector3 at =
      engine::Vector3::MoveTowards(t->position(), target, speed * engine::Time::deltaTime());
  t->SetPosition(at);
  // A squared distance of 0.1 is about 0.32 units, so a move ends a little short of its target and
  // is not snapped onto it. A push of 1 unit ends once about 0.68 is covered. The targets are
  // fixed points, so these gaps do not add up over the cycles.
  if ((target - at).SqrMagnitude() >= MOVEMENT_DIRECTION_CHANGE_SQUARE_MAGNITUDE) return;

  if (!_pushing) {
    if (const engine::GameObject* effect = _fullyPushedEffect.Get()) {
      Globals* globals = Globals::singleton();
      engine::Transform* parent = globals ? globals->containers.effects.Get() : nullptr;
      // Measured from home, not from the present position, so stopping short does not shift the
      // effect: a distance of 3 and an extra 0.5 place it 3.5 from home.
      const engine::Vector3 place =
          _startingPosition - t->up() * (_pushDistance + _fullyPushedEffectDistanceAdditve);
      engine::Instantiate(effect, place, t->rotation(), parent);
    }
    PlaySound(_fullyPushedSound);
  } else {
    PlaySound(_fullyPulledSound);
  }
  _allowMove = false;
  _pushing = !_pushing;
  // The direction is flipped first, so the delay chosen belongs to the coming move: after a push
  // out at time 10 with pullStartDelay 1, the return begins on the first visible frame later than
  // 11.
  _nextMoveTime = now + (_pushing ? pullStartDelay : _pushStartDelay);
}

void Machine::UpdateRotation() {
  const engine::SpriteRenderer* sprite = _spriteRenderer.Get();
  if (!sprite || !sprite->isVisible()) return;
  transform()->Rotate(engine::Vector3{0, 0, 1}, _rotationSpeed * engine::Time::deltaTime());
}

}  // namespace game
