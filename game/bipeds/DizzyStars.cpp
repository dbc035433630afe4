#include "game/bipeds/DizzyStars.h"

#include <cmath>

#include "engine/core/Lifecycle.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/bipeds/Biped.h"
#include "game/bipeds/DizzyView.h"

namespace game {

QT_DEFINE_COMPONENT(DizzyStars)

void DizzyStars::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_ringRadius);
  QT_FIELD(_orbitDegPerSec);
  QT_FIELD(_wobbleDeg);
  QT_FIELD(_wobblePerSec);
  QT_FIELD(_leaveSec);
  QT_FIELD(_leaveRise);
  QT_FIELD(_starScale);
}

void DizzyStars::Awake() {
  _stars.clear();
  for (engine::Transform* child : transform()->children())
    if (auto* sr = child->gameObject()->GetComponent<engine::SpriteRenderer>())
      _stars.emplace_back(sr);
  DizzyView* view = engine::Lifecycle::FindObjectOfType<DizzyView>();
  _view = dynamic_cast<engine::Component*>(view);
  _viewAs = view;
  _bipedAt = 0;
  Show(false);
}

void DizzyStars::Show(bool on) {
  _shown = on;
  for (auto& s : _stars)
    if (engine::SpriteRenderer* sr = s.Get()) sr->SetEnabled(on);
}

void DizzyStars::Update() {
  // The view and the ninja stay who they are between frames; only a change of the hierarchy
  // can put another biped above the stars.
  const DizzyView* view = _view.Get() ? _viewAs : nullptr;
  bool dizzy = view && view->Nauseous();
  if (_bipedAt != engine::Lifecycle::hierarchyVersion()) {
    _biped = gameObject()->GetComponentInParent<Biped>();
    _bipedAt = engine::Lifecycle::hierarchyVersion();
  }
  // A ninja that vanished in its death effect takes its stars with it.
  if (const Biped* biped = _biped.Get(); biped && biped->Vanished()) dizzy = false;
  float dt = engine::Time::deltaTime();
  if (dizzy) {
    _leaving = -1.0f;
    if (!_shown) Show(true);
  } else if (_shown && _leaving < 0.0f) {
    _leaving = 0.0f;  // the dizziness passed: off they go
  }
  if (!_shown) return;
  if (_leaving >= 0.0f) {
    _leaving += dt;
    if (_leaving >= _leaveSec) {
      _leaving = -1.0f;
      Show(false);
      return;
    }
  }
  _angleDeg = std::fmod(_angleDeg + _orbitDegPerSec * dt, 360.0f);
  _wobblePhase = std::fmod(_wobblePhase + _wobblePerSec * dt * 2.0f * engine::Mathf::PI,
                           2.0f * engine::Mathf::PI);
  Place(_leaving >= 0.0f ? _leaving / _leaveSec : 0.0f);
}

void DizzyStars::Place(float leaving01) {
  size_t n = _stars.size();
  float tilt = _wobbleDeg * std::sin(_wobblePhase) * engine::Mathf::Deg2Rad;
  float spread = 1.0f + leaving01 * 1.5f;
  for (size_t i = 0; i < n; ++i) {
    engine::SpriteRenderer* sr = _stars[i].Get();
    if (!sr) continue;
    float a = (_angleDeg + 360.0f * static_cast<float>(i) / static_cast<float>(n)) *
              engine::Mathf::Deg2Rad;
    float x = std::cos(a) * _ringRadius.x * spread;
    float y = std::sin(a) * _ringRadius.y * spread;
    // The ring tilts as the head sways.
    engine::Vector3 p{x * std::cos(tilt) - y * std::sin(tilt),
                      x * std::sin(tilt) + y * std::cos(tilt) + leaving01 * _leaveRise, 0.0f};
    engine::Transform* t = sr->transform();
    t->SetLocalPosition(p);
    // Stars behind the head are a little smaller, as if further away.
    float s = _starScale * (0.85f + 0.15f * std::sin(a)) * (1.0f - 0.4f * leaving01);
    t->SetLocalScale({s, s, 1.0f});
    engine::Color c = sr->color();
    c.a = 1.0f - leaving01;
    sr->SetColor(c);
  }
}

}  // namespace game
