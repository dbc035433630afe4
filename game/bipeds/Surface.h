#pragma once

#include "engine/core/Component.h"

namespace game {

/// How a solid machine-layer object treats a biped that touches it: it may kill it, and it may
/// throw it upward when the biped lands on it. Tuning values only.
class Surface : public engine::Component {
  QT_COMPONENT(Surface, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;

  bool KillImpactor() const { return _killImpactor; }
  /// Upward speed given to a biped that lands here, units/s.
  float Bounciness() const { return _bounciness; }
  bool HasBounce() const { return _bounciness > 0.0f; }

 private:
  bool _killImpactor = false;
  float _bounciness = 0.0f;
};

}  // namespace game
