/*
 * Binds a list entry to one unlockable and draws it from the unlockable's present state. Populate
 * stores the unlockable, the owning list and the callback, then calls Display. Display keeps no
 * copy of what it showed, so it can be run again whenever ownership or the worn choice changes.
 */
#include "game/ui/UIListItemUnlockable.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/persistence/Unlockable.h"
#include "game/ui/UIListUnlockable.h"

namespace game {

QT_DEFINE_COMPONENT(UIListItemUnlockable)

void UIListItemUnlockable::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_unlockedTextColor);
  QT_FIELD(_lockedTextColor);
  QT_FIELD(_priceText);
  QT_FIELD(_lockedLook);
  QT_FIELD(_wornMark);
}

void UIListItemUnlockable::Populate(Unlockable* unlockable, UIListUnlockable* owner,
                                    Callback callback) {
  _unlockable = unlockable;
  _uIListUnlockable = owner;
  _unlockableCallback = std::move(callback);
  // Runs last because it reads both the unlockable and the owner set above.
  Display();
}

UIListUnlockable* UIListItemUnlockable::owner() const {
  return _uIListUnlockable.Get();
}

void UIListItemUnlockable::Display() {
  if (!_unlockable) return;
  const bool owned = _unlockable->Unlocked();
  ShowSprite(_unlockable->Preview().shared());
  ShowText(owned ? _unlockable->Name() : LOCKED_TEXT);
  if (engine::Text* t = text()) t->SetColor(owned ? _unlockedTextColor : _lockedTextColor);
  // Written for owned entries too; what changes with ownership is the locked look below.
  if (engine::Text* p = _priceText.Get()) p->SetText(std::to_string(_unlockable->Price()));
  if (engine::GameObject* look = _lockedLook.Get()) look->SetActive(!owned);
  if (engine::GameObject* mark = _wornMark.Get()) {
    UIListUnlockable* list = owner();
    // The entry does not know the edited design, so it asks its list. A locked entry, or one whose
    // list is gone, shows no mark.
    mark->SetActive(owned && list && list->IsWorn(_unlockable));
  }
}

void UIListItemUnlockable::CallbackClick() {
  if (_unlockableCallback) _unlockableCallback(_unlockable, this);
}

}  // namespace game
