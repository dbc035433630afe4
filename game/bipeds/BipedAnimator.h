#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteFrames.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class Biped;
class DizzyView;

/// Shows the biped's frame for what it does: standing, walking (frames advance with the
/// distance walked, so the feet do not slide), rising, falling, or dizzy while the camera is
/// nauseous. The costume is whatever still sprite the renderer was given (the design's, set by
/// the biped); the frame set whose `sprite` it is animates it. Runs on game time, so a paused
/// game holds the pose.
class BipedAnimator : public engine::Component {
  QT_COMPONENT(BipedAnimator, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  /// The state for a biped that is `grounded` and moves at `relative` (its own frame, units/s).
  static const char* PickState(bool grounded, engine::Vector2 relative, bool dizzy, float walkSpeed,
                               float riseSpeed);
  const std::string& state() const { return _state; }
  /// The frame set animating the current costume (null for a costume without one).
  const engine::SpriteFrames* frameSet() const { return _set; }

  std::vector<engine::AssetRef<engine::SpriteFrames>> _frameSets;
  float _walkSpeedThreshold = 0.4f;  ///< units/s along the ground below which it stands
  float _riseSpeedThreshold = 0.5f;  ///< units/s up above which an airborne biped rises

 private:
  void FollowCostume();

  engine::Handle<Biped> _biped;
  engine::Handle<engine::SpriteRenderer> _renderer;
  engine::Handle<engine::Component> _camera;  ///< the scene's DizzyView
  const DizzyView* _cameraAs = nullptr;       ///< the same object, valid while _camera resolves
  const engine::SpriteFrames* _set = nullptr;
  const engine::Sprite* _shown = nullptr;  ///< the frame this animator put on last
  std::string _state;
  float _phase = 0;
};

}  // namespace game
