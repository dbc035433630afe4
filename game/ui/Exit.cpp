#include "game/ui/Exit.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/gameplay/GameManager.h"

namespace game {

QT_DEFINE_COMPONENT(Exit)

void Exit::clickYes() {
  // Every change is saved when it happens; this last save covers anything a future change
  // forgets. A failed write is reported, and the player still gets to leave.
  if (GameManager* manager = GameManager::singleton()) {
    GameSaveManager::SaveResult saved = manager->SaveProfile();
    if (!saved)
      engine::Log::Warning("save", "the profile could not be saved on exit: " + saved.error);
  }
  engine::Application::Quit();
}

void Exit::clickNo() {
  gameObject()->SetActive(false);
}

}  // namespace game
