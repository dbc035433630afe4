#include "game/sandbox/SandboxManager.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Physics2D.h"
#include "game/geometry/ExtensionMethods.h"

namespace game {

QT_DEFINE_COMPONENT(SandboxManager)
// The continue menu's buttons call these three commands; no game code does.

void SandboxManager::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_player);
  QT_FIELD(_gravity);
}

void SandboxManager::Awake() {
  _singleton = this;
  // Gravity is a global physics setting: this is what resets a turned gravity on every new
  // game and restart.
  engine::Physics2D::SetGravity({0.0f, -_gravity});
}

void SandboxManager::Start() {
  if (OnWorldAngleChanged.HasHandlers()) OnWorldAngleChanged.Invoke(_worldAngle);
}

void SandboxManager::OnDestroy() {
  if (_singleton.Get() == this) _singleton.Reset();
}

void SandboxManager::RotateWorld(float direction) {
  // Turned even while nobody listens: the camera and the bipeds turn on the same input
  // regardless, so gravity must follow them.
  const float step = direction * 90.0f;
  _worldAngle += step;
  if (std::fabs(_worldAngle) >= 360.0f) _worldAngle = 0.0f;

  // Whole quarter turns are applied exactly so that gravity never drifts off its axis.
  engine::Vector2 g = engine::Physics2D::gravity();
  const float quarters = step / 90.0f;
  if (quarters == std::floor(quarters) && std::fabs(quarters) < 1e6f) {
    int turns = static_cast<int>(quarters) % 4;
    if (turns < 0) turns += 4;
    for (int i = 0; i < turns; ++i) g = {-g.y, g.x};  // counter-clockwise
  } else {
    g = ExtensionMethods::RotateCounterClockwise(g, step);
  }
  engine::Physics2D::SetGravity(g);

  OnWorldAngleChanged.Invoke(_worldAngle);
}

void SandboxManager::RestartGame() {
  // The application manager reloads the running scene; a scene opened on its own reloads itself.
  bool handled = false;
  OnRestartGame.Invoke(handled);
  if (!handled) engine::SceneManager::ReloadActiveScene();
}

void SandboxManager::ResumeGame() {
  OnResumeWithAd.Invoke();
}

void SandboxManager::ReturnToMenu() {
  OnReturnToMenu.Invoke();
}

}  // namespace game
