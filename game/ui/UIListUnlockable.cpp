/*
 * Builds one entry per unlockable of the list's type and decides what a click on it does.
 * Initialise gives each entry a pointer into the catalogue's own vector and a callback to
 * ClickCallback, which either opens the unlock panel or applies the choice to the designer and
 * closes the list. Entries call back into IsWorn when they draw themselves, so RefreshItems is
 * enough to move the worn mark after a change.
 */
#include "game/ui/UIListUnlockable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "game/persistence/BipedDesign.h"
#include "game/persistence/InvestmentManager.h"
#include "game/ui/UIBipedDesigner.h"
#include "game/ui/UIListItemUnlockable.h"
#include "game/ui/UIUnlocker.h"

namespace game {

QT_DEFINE_COMPONENT(UIListUnlockable)

void UIListUnlockable::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_screenContainer);
  QT_FIELD(_uIUnlockScreen);
  QT_FIELD(_unlockableType);
  QT_FIELD(_uIListItemUnlockableTemplate);
  QT_FIELD(_uIBipedDesigner);
}

std::vector<Unlockable>* UIListUnlockable::GetUnlockables() const {
  InvestmentManager* catalogue = InvestmentManager::singleton();
  if (!catalogue) return nullptr;
  // Every type other than Effect falls to the costumes.
  return _unlockableType == UnlockableType::Effect ? &catalogue->UnlockableEffects()
                                                   : &catalogue->UnlockableCostumes();
}

void UIListUnlockable::Initialise() {
  UIList::Initialise();
  std::vector<Unlockable>* entries = GetUnlockables();
  const engine::GameObject* itemTemplate = _uIListItemUnlockableTemplate.Get();
  if (!entries || !itemTemplate) return;
  // Must be a reference: the item keeps the entry's address, and a copy would be gone after the
  // iteration.
  for (Unlockable& entry : *entries) {
    engine::GameObject* copy = engine::Instantiate(itemTemplate, transform());
    auto* item = copy ? copy->GetComponent<UIListItemUnlockable>() : nullptr;
    if (!item) continue;
    // Named after what it offers, so the entry can be found by path ("List/Crimson").
    copy->SetName(entry.Name());
    // Populate draws the entry, which can call IsWorn on this list before the item has been added;
    // IsWorn does not look at the items, so the order is harmless.
    item->Populate(&entry, this,
                   [this](Unlockable* u, UIListItemUnlockable* i) { ClickCallback(u, i); });
    Add(item);
  }
}

bool UIListUnlockable::IsWorn(const Unlockable* unlockable) const {
  UIBipedDesigner* designer = _uIBipedDesigner.Get();
  BipedDesign* design = designer ? designer->design() : nullptr;
  std::vector<Unlockable>* entries = GetUnlockables();
  if (!design || !entries) return false;
  int index = InvestmentManager::GetUnlockableIndex(unlockable, *entries);
  int worn =
      _unlockableType == UnlockableType::Effect ? design->EffectIndex() : design->SpriteIndex();
  // Designs store their choice as an index, so the entry is compared by its position in the
  // catalogue. The test against 0 keeps two negative indices, such as -1 and -1, from counting as
  // a match.
  return index >= 0 && index == worn;
}

void UIListUnlockable::RefreshItems() {
  // items() gives null for an entry destroyed since it was added; dynamic_cast of null is null, so
  // such entries are skipped.
  for (UIListItem* item : items())
    if (auto* u = dynamic_cast<UIListItemUnlockable*>(item)) u->Display();
}

void UIListUnlockable::ClickCallback(Unlockable* unlockable, UIListItemUnlockable* item) {
  if (!unlockable) return;
  if (!unlockable->Unlocked()) {
    if (UIUnlocker* panel = _uIUnlockScreen.Get()) panel->Show(unlockable, item);
    // The list stays open behind a locked choice, and the design is left as it was.
    return;
  }
  if (UIBipedDesigner* designer = _uIBipedDesigner.Get()) {
    if (_unlockableType == UnlockableType::Effect)
      designer->SetEffect(unlockable);
    else
      designer->SetCostume(unlockable);
  }
  Close();
}

void UIListUnlockable::Close() {
  if (engine::GameObject* screen = _screenContainer.Get()) screen->SetActive(false);
  // Searches for a designer instead of using _uIBipedDesigner, so going back does not depend on
  // that handle being set.
  if (auto* designer = engine::Lifecycle::FindObjectOfType<UIBipedDesigner>()) designer->Back();
}

}  // namespace game
