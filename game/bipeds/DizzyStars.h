#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class SpriteRenderer;
}

namespace game {
class Biped;
class DizzyView;
}  // namespace game

namespace game {

/// Stars that circle the ninja's head while the view is dizzy from turning too often, on a
/// tilted ring that wobbles; when the dizziness passes they fly up and fade. The stars are the
/// object's children (sprites); this component only moves, shows and hides them.
class DizzyStars : public engine::Component {
  QT_COMPONENT(DizzyStars, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  /// The stars show (circling, or flying off after the dizziness).
  bool showing() const { return _shown; }

 private:
  void Place(float leaving01);
  void Show(bool on);

  // Tuning (the biped template).
  engine::Vector2 _ringRadius{0.42f, 0.12f};  ///< world units, across and deep
  float _orbitDegPerSec = 220.0f;
  float _wobbleDeg = 14.0f;    ///< the ring's tilt swings this far either way
  float _wobblePerSec = 2.2f;  ///< swings a second
  float _leaveSec = 0.45f;     ///< how long the stars take to fly off
  float _leaveRise = 0.7f;     ///< world units they rise while leaving
  float _starScale = 1.0f;     ///< of a star sprite's own size

  std::vector<engine::Handle<engine::SpriteRenderer>> _stars;
  engine::Handle<engine::Component> _view;  ///< the scene's DizzyView
  const DizzyView* _viewAs = nullptr;       ///< the same object, valid while _view resolves
  engine::Handle<Biped> _biped;             ///< the biped above, found at _bipedAt
  uint64_t _bipedAt = 0;                    ///< Lifecycle::hierarchyVersion() then, or 0
  float _angleDeg = 0.0f;
  float _wobblePhase = 0.0f;
  float _leaving = -1.0f;  ///< seconds into flying off, or -1
  bool _shown = false;
};

}  // namespace game
