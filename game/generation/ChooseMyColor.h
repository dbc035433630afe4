#pragma once

#include "engine/core/Component.h"

namespace engine {
class Camera;
class ParticleSystem;
}  // namespace engine

namespace game {

class MyLevelManager;

/// Puts the level theme's colours on what it references, at start: the water particle
/// systems, the camera background, and the sprite on its own object when the object's name
/// holds "front" or "back" (the sky layers).
class ChooseMyColor : public engine::Component {
  QT_COMPONENT(ChooseMyColor, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  /// Puts the theme's current colours on again (after the high-contrast choice changed).
  void Apply();

  engine::Handle<engine::ParticleSystem> waterSplashPS;
  engine::Handle<engine::ParticleSystem> waterBubblesSplashPS;
  engine::Handle<engine::Camera> camera;
  engine::Handle<MyLevelManager> myLevelManagerScript;
};

}  // namespace game
