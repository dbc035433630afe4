/*
 * Chooses a sprite for the biped late in each frame, from its grounding, its own-frame velocity
 * and the camera's dizziness. The renderer's sprite is both input and output: one this animator
 * did not put there selects a new frame set, then that set's frames replace it. Without a matching
 * set the sprite is left alone.
 */
#include "game/bipeds/BipedAnimator.h"

#include <cmath>

#include "engine/core/Lifecycle.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "game/bipeds/Biped.h"
#include "game/bipeds/DizzyView.h"

namespace game {

QT_DEFINE_COMPONENT(BipedAnimator)

void BipedAnimator::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_frameSets);
  QT_FIELD(_walkSpeedThreshold);
  QT_FIELD(_riseSpeedThreshold);
}

void BipedAnimator::Awake() {
  _biped = GetComponent<Biped>();
  _renderer = GetComponent<engine::SpriteRenderer>();
}

void BipedAnimator::Start() {
  DizzyView* view = engine::Lifecycle::FindObjectOfType<DizzyView>();
  _camera = dynamic_cast<engine::Component*>(view);
  _cameraAs = view;
}

const char* BipedAnimator::PickState(bool grounded, engine::Vector2 relative, bool dizzy,
                                     float walkSpeed, float riseSpeed) {
  // Dizziness wins even in the air. With a rise threshold of 0.5, an airborne y of 0.5 still gives
  // "fall".
  if (dizzy) return "dizzy";
  if (!grounded) return relative.y > riseSpeed ? "jump" : "fall";
  return std::fabs(relative.x) >= walkSpeed ? "walk" : "idle";
}

void BipedAnimator::FollowCostume() {
  engine::SpriteRenderer* r = _renderer.Get();
  if (!r || r->sprite() == _shown) return;
  // Someone else put a sprite on: a new costume. Find the set that animates it.
  _set = nullptr;
  for (const auto& ref : _frameSets)
    if (ref && ref->sprite().get() == r->sprite()) _set = ref.get();
  _shown = r->sprite();
  // An empty state matches no picked name, so the new set starts at phase 0.
  _state.clear();
}

void BipedAnimator::LateUpdate() {
  Biped* b = _biped.Get();
  engine::SpriteRenderer* r = _renderer.Get();
  if (!b || !r) return;
  FollowCostume();
  if (!_set) return;
  const DizzyView* cam = _camera.Get() ? _cameraAs : nullptr;
  std::string next = PickState(b->Grounded(), b->RelativeVelocity(), cam && cam->Nauseous(),
                               _walkSpeedThreshold, _riseSpeedThreshold);
  const engine::SpriteFrames::Animation* a = _set->Find(next);
  // Storing "idle" in next keeps a missing animation from restarting the phase every frame.
  if (!a) a = _set->Find(next = "idle");
  if (!a) return;
  if (next != _state) {
    _state = next;
    _phase = 0;
  } else if (a->framesPerUnit > 0) {
    // At 5 units/s, 0.02 s and 2 frames per unit, the phase gains 0.2.
    _phase += std::fabs(b->RelativeVelocity().x) * engine::Time::deltaTime() * a->framesPerUnit;
  } else {
    _phase += engine::Time::deltaTime() * a->fps;
  }
  const auto& frame = engine::SpriteFrames::FrameAt(*a, _phase);
  if (frame && frame.get() != r->sprite()) r->SetSprite(frame);
  // Remembered so that FollowCostume does not take this frame for a new costume.
  _shown = r->sprite();
}

}  // namespace game
