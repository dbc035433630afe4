/*
 * Moves a pick-up and its "Glow" child on one shared sine wave, computed each frame from the rest
 * pose taken in Start, so no error builds up.
 */
#include "game/generation/PickupBob.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

QT_DEFINE_COMPONENT(PickupBob)

void PickupBob::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_amplitude);
  QT_FIELD(_periodSec);
  QT_FIELD(_glowPulse);
}

// The phase is a fraction of a period: a rest position of (1, 2) gives 0.37 + 1.22 = 1.59, kept as
// 0.59.
void PickupBob::Start() {
  engine::Transform* t = transform();
  _rest = t->localPosition();
  if (engine::Transform* glow = t->Find("Glow")) _glowScale = glow->localScale();
  // The phase comes from where it stands, not from a generator, so replays stay the same.
  _phase = std::fmod(std::fabs(_rest.x * 0.37f + _rest.y * 0.61f), 1.0f);
}

void PickupBob::Update() {
  // A zero period would divide by zero below.
  if (_periodSec <= 0.0f) return;
  float s = std::sin(2.0f * engine::Mathf::PI * (engine::Time::time() / _periodSec + _phase));
  engine::Transform* t = transform();
  t->SetLocalPosition(_rest + t->localRotation() * engine::Vector3{0, _amplitude * s, 0});
  if (engine::Transform* glow = t->Find("Glow"))
    glow->SetLocalScale(_glowScale * (1.0f + _glowPulse * s));
}

}  // namespace game
