/*
 * Connects the object to the world-angle event in Awake; if no sandbox manager exists by then, no
 * connection is made.
 */
#include "game/world/Orientable.h"

#include "game/sandbox/SandboxManager.h"

namespace game {

QT_DEFINE_COMPONENT(Orientable)

void Orientable::Awake() {
  // The handler is virtual, so the event reaches a derived class's override.
  if (SandboxManager* sandbox = SandboxManager::singleton())
    _worldTurned = sandbox->OnWorldAngleChanged.Add(this, &Orientable::OnWorldAngleChanged);
}

void Orientable::OnWorldAngleChanged(float worldAngle) {
  (void)worldAngle;
}

}  // namespace game
