#include "game/world/Orientable.h"

#include "game/gameplay/SandboxManager.h"

namespace game {

QT_DEFINE_COMPONENT(Orientable)

void Orientable::Awake() {
  if (SandboxManager* sandbox = SandboxManager::singleton()) {
    sandbox->OnWorldAngleChanged.Add(this, &Orientable::OnWorldAngleChanged);
    _subscribed = true;
  }
}

void Orientable::OnDestroy() {
  if (!_subscribed) return;
  _subscribed = false;
  if (SandboxManager* sandbox = SandboxManager::singleton())
    sandbox->OnWorldAngleChanged.Remove(this, &Orientable::OnWorldAngleChanged);
}

void Orientable::OnWorldAngleChanged(float worldAngle) {
  (void)worldAngle;
}

}  // namespace game
