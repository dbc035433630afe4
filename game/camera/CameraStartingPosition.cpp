/*
 * Moves the registered game camera to a stored local point, converted to world space, in Start; a
 * GameCamera must have run Awake by then, or nothing moves.
 */
#include "game/camera/CameraStartingPosition.h"

#include "engine/core/Transform.h"
#include "game/camera/GameCamera.h"

namespace game {

QT_DEFINE_COMPONENT(CameraStartingPosition)

void CameraStartingPosition::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_startingPosition);
}

void CameraStartingPosition::Start() {
  GameCamera::PlaceAtLevelStart(WorldStartingPosition());
}

engine::Vector3 CameraStartingPosition::WorldStartingPosition() const {
  return transform()->TransformPoint(engine::Vector3(_startingPosition));
}

}  // namespace game
