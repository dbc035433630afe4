#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

/// Marks the starting chamber and, at the scene's start, puts the game camera where the level
/// starts.
class CameraStartingPosition : public engine::Component {
  QT_COMPONENT(CameraStartingPosition, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;

  /// The starting point (z 0) carried through this object's transform into the world.
  engine::Vector3 WorldStartingPosition() const;

 private:
  /// Where the level starts, in this object's local coordinates.
  engine::Vector2 _startingPosition;
};

}  // namespace game
