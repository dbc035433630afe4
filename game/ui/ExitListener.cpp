#include "game/ui/ExitListener.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace game {

QT_DEFINE_COMPONENT(ExitListener)

void ExitListener::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(ExitPanel);
}

void ExitListener::LateUpdate() {
  engine::GameObject* panel = ExitPanel.Get();
  if (!panel) return;
  engine::EventSystem* es = engine::EventSystem::current();
  // The event system reads Escape and every pad's Back and B once per frame; without one, the
  // keyboard's Escape alone still works.
  bool back = es ? es->BackPressedThisFrame() && !es->BackUsedThisFrame()
                 : engine::Input::GetKeyDown("Escape");
  if (back) panel->SetActive(true);
}

}  // namespace game
