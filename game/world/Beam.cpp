#include "game/world/Beam.h"

#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer.h"
#include "game/bipeds/Biped.h"
#include "game/sandbox/Globals.h"
#include "game/sandbox/SandboxManager.h"

namespace game {

QT_DEFINE_COMPONENT(Beam)

void Beam::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_activeDirection);
  QT_FIELD(_anchorA);
  QT_FIELD(_anchorB);
  QT_FIELD(_weight);
  QT_FIELD(_switchOnSound);
}

bool Beam::IsOnAt(AxisDirection activeDirection, float worldAngle) {
  const float a = std::fabs(worldAngle);
  if (activeDirection == AxisDirection::Vertical) return a == 180.0f || worldAngle == 0.0f;
  return a == 90.0f || a == 270.0f;
}

void Beam::Awake() {
  Orientable::Awake();
  // The switch-on sound asks whether an anchor is seen.
  for (const engine::Transform* anchor : {_anchorA.Get(), _anchorB.Get()}) {
    if (!anchor) continue;
    std::vector<engine::Renderer*> renderers;
    anchor->gameObject()->GetComponentsInChildren<engine::Renderer>(renderers, true);
    for (engine::Renderer* r : renderers) r->WatchVisibility();
  }
  // A beam streamed in with a later chamber takes the world's present orientation at once:
  // otherwise it would show its template's state, wrong for the way the world is turned, until
  // the next turn.
  SandboxManager* sandbox = SandboxManager::singleton();
  if (sandbox && sandbox->started())
    gameObject()->SetActive(IsOnAt(_activeDirection, sandbox->WorldAngle()));
}

void Beam::OnWorldAngleChanged(float worldAngle) {
  const bool on = IsOnAt(_activeDirection, worldAngle);
  const bool wasOn = gameObject()->activeSelf();
  gameObject()->SetActive(on);
  if (!on || wasOn) return;
  engine::AudioSource* sound = _switchOnSound.Get();
  if (!sound || !sound->isActiveAndEnabled()) return;
  // Only a beam the player can see makes itself heard.
  for (const engine::Transform* anchor : {_anchorA.Get(), _anchorB.Get()}) {
    const engine::Renderer* r =
        anchor ? anchor->gameObject()->GetComponentInChildren<engine::Renderer>() : nullptr;
    if (r && r->isVisible()) {
      sound->Play();
      return;
    }
  }
}

void Beam::OnTriggerEnter2D(engine::Collider2D& other) {
  engine::GameObject* go = other.gameObject();
  if (!go || go->layer() != Globals::BIPED_LAYER) return;
  if (Biped* biped = go->GetComponent<Biped>()) biped->Die();
}

void Beam::Orient() {
  engine::Transform* a = _anchorA.Get();
  engine::Transform* b = _anchorB.Get();
  if (!a || !b) return;
  const Layout l = LayoutBetween(a->position().xy(), b->position().xy());
  const engine::Quaternion r = engine::Quaternion::RollDeg(l.rotationDeg);
  a->SetRotation(r);
  b->SetRotation(r * engine::Quaternion::RollDeg(180.0f));
  engine::Transform* t = transform();
  t->SetPosition({l.position.x, l.position.y, t->position().z});
  t->SetRotation(r);
  t->SetLocalScale({_weight, l.length, 1.0f});
}

}  // namespace game
