/*
 * Turns pause input into a stopped game and back. Update polls the input each frame and calls
 * Pause or Resume, which change the time scale, the music level and the panel together, with
 * _paused recording which state holds. CanPause guards the way in, so repeated requests have no
 * effect.
 */
#include "game/ui/PauseMenu.h"

#include "engine/audio/Music.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusScope.h"
#include "game/gameplay/Player.h"
#include "game/services/AdManager.h"
#include "game/ui/UIPanel.h"

namespace game {

QT_DEFINE_COMPONENT(PauseMenu)

void PauseMenu::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_panel);
}

PauseMenu* PauseMenu::Find() {
  return engine::Lifecycle::FindObjectOfType<PauseMenu>();
}

// Reports a press only on the frame when Start goes down after no pad held it. All four pads share
// one flag, so a second pad's Start does not count while the first is still held.
bool PauseMenu::StartPressed() {
  bool down = false;
  for (int i = 0; i < 4; ++i) down = down || engine::Input::GetGamePad(i).start;
  bool pressed = down && !_startWasDown;
  _startWasDown = down;
  return pressed;
}

bool PauseMenu::CanPause() const {
  // A time scale of zero without _paused means something else stopped the game. Resume sets the
  // scale to 1, so pausing over that stop would end it early.
  if (_paused || engine::Time::timeScale() == 0.0f) return false;
  if (AdManager* ads = AdManager::Instance(); ads && ads->showing()) return false;
  Player* player = Player::Find();
  return !player || (!player->GameOverShown() && !player->LevelCompleted());
}

void PauseMenu::Update() {
  // Read before the paused branch so that _startWasDown stays current in both states; otherwise a
  // Start still held from pausing could count as a new press and resume at once.
  bool start = StartPressed();
  bool key = engine::Input::GetButtonDown("Pause");
  bool escape = engine::Input::GetKeyDown("Escape");
  if (_paused) {
    // Escape and B belong to the panel's back action (and to the settings screen over it).
    auto* scope = _panel ? _panel->GetComponent<engine::FocusScope>() : nullptr;
    // The panel's scope must be the top one, so P and Start do nothing while another screen lies
    // over it.
    if (((key && !escape) || start) && scope && engine::FocusScope::Top() == scope) Resume();
    return;
  }
  // An Escape that closed a screen this frame is spent.
  engine::EventSystem* es = engine::EventSystem::current();
  if (key && escape && es && es->BackUsedThisFrame()) key = false;
  if (key || start || engine::Input::windowFocusLost()) Pause();
}

void PauseMenu::Pause() {
  if (!CanPause()) return;
  _paused = true;
  engine::Time::SetTimeScale(0.0f);
  engine::Music::SetDuck(engine::Music::PAUSE_DUCK);
  if (engine::GameObject* panel = _panel.Get()) {
    if (auto* p = panel->GetComponent<UIPanel>())
      p->Show();
    else
      panel->SetActive(true);
  }
}

void PauseMenu::Resume() {
  if (!_paused) return;
  _paused = false;
  engine::Time::SetTimeScale(1.0f);
  engine::Music::SetDuck(1.0f);
  UIPanel::HideOrDeactivate(_panel.Get());
}

void PauseMenu::OnDestroy() {
  // Restart and the way back to the menu leave through here, still paused.
  if (_paused) engine::Music::SetDuck(1.0f);
}

}  // namespace game
