/*
 * Carries one offer from Show to Unlock: Show remembers the entry and its list item and fills the
 * panel, and Unlock checks the coins, takes the price, marks the entry unlocked, saves and closes
 * the panel.
 */
#include "game/ui/UIUnlocker.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/gameplay/GameManager.h"
#include "game/persistence/Unlockable.h"
#include "game/ui/UIListItemUnlockable.h"

namespace game {

QT_DEFINE_COMPONENT(UIUnlocker)

void UIUnlocker::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_buyCoinsScreen);
  QT_FIELD(_priceText);
  QT_FIELD(_previewImage);
  QT_FIELD(_nameText);
  QT_FIELD(_shortText);
  QT_FIELD(onUnlocked);
  QT_FIELD(onRefused);
}

void UIUnlocker::Show(Unlockable* unlockable, UIListItemUnlockable* item) {
  gameObject()->SetActive(true);
  _unlockable = unlockable;
  _uIListItemUnlockable = item;
  // Without an entry the panel still opens, with its previous texts, and Unlock then does nothing.
  if (!unlockable) return;
  if (engine::Text* t = _priceText.Get()) t->SetText(std::to_string(unlockable->Price()));
  if (engine::Image* i = _previewImage.Get()) i->SetSprite(unlockable->Preview().shared());
  if (engine::Text* t = _nameText.Get()) t->SetText(unlockable->Name());
}

void UIUnlocker::Unlock() {
  GameManager* manager = GameManager::singleton();
  if (!_unlockable || !manager || !manager->Profile()) return;
  Profile& profile = *manager->Profile();
  // Coins equal to the price are enough. With 320 coins and a price of 500 the purchase is refused
  // and the text shows 180.
  if (profile.Coins() < _unlockable->Price()) {
    // In 64 bits: a save file may hold a count of coins far below zero.
    if (engine::Text* t = _shortText.Get())
      t->SetText(std::to_string(int64_t{_unlockable->Price()} - profile.Coins()));
    if (engine::GameObject* coins = _buyCoinsScreen.Get()) coins->SetActive(true);
    onRefused.Invoke();
    return;
  }
  profile.AddCoins(-_unlockable->Price());
  _unlockable->SetUnlocked(true);
  // Saved once, after both the payment and the unlock, so no save falls between the two.
  manager->SaveProfile();
  if (UIListItemUnlockable* item = _uIListItemUnlockable.Get()) item->Display();
  gameObject()->SetActive(false);
  onUnlocked.Invoke();
}

}  // namespace game
