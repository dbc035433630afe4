/*
 * Turns clicks on locked levels into a visible notice. While enabled it listens to
 * ChooseMyLevel::OnLockedClicked, and each click runs Say with the level's number; OnDisable ends
 * the connection.
 */
#include "game/ui/UILockedLevelNotice.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/generation/ChooseMyLevel.h"
#include "game/generation/LevelContext.h"

namespace game {

QT_DEFINE_COMPONENT(UILockedLevelNotice)

void UILockedLevelNotice::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_notice);
  QT_FIELD(_text);
  QT_FIELD(onSay);
}

void UILockedLevelNotice::OnEnable() {
  _clicks = ChooseMyLevel::OnLockedClicked.Add(this, &UILockedLevelNotice::Say);
}

void UILockedLevelNotice::OnDisable() {
  _clicks.Disconnect();
}

std::string UILockedLevelNotice::Message(int level, int reached) {
  return "Level " + std::to_string(level) + " is locked: finish level " + std::to_string(reached) +
         " first";
}

void UILockedLevelNotice::Say(int level) {
  // The level to finish is the one reached, not the one before the tapped level. The text is set
  // before the notice is reactivated, so it appears with the new words.
  if (engine::Text* t = _text.Get()) t->SetText(Message(level, LevelContext::LevelReached()));
  if (engine::GameObject* notice = _notice.Get()) {
    // Shown again while it shows: it comes in afresh.
    notice->SetActive(false);
    notice->SetActive(true);
  }
  onSay.Invoke();
}

}  // namespace game
