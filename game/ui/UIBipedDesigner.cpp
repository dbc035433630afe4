/*
 * Keeps the design being edited between Populate and Back. Populate stores the design and its list
 * entry and fills the screen from them; until it has been given a design, choices change only the
 * pictures. A chosen costume or effect goes through Choose onto the design at once, while a typed
 * name stays in the input field until Back copies it over. The only save is in Back, after both
 * kinds of change have reached the design.
 */
#include "game/ui/UIBipedDesigner.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "game/persistence/BipedDesign.h"
#include "game/persistence/InvestmentManager.h"
#include "game/ui/UIList.h"
#include "game/ui/UIListItemBipedDesign.h"
#include "game/ui/UIListUnlockable.h"

namespace game {

QT_DEFINE_COMPONENT(UIBipedDesigner)

namespace {

// The pictures of the design's choices, or null for an index outside the catalogue.
const engine::AssetRef<engine::Sprite>* CostumeSprite(int index) {
  InvestmentManager* c = InvestmentManager::singleton();
  // With three costumes, indices 0 to 2 pass; -1 and 3 give null, which Show takes as "leave the
  // picture alone".
  if (!c || index < 0 || static_cast<size_t>(index) >= c->CostumeSprites().size()) return nullptr;
  return &c->CostumeSprites()[static_cast<size_t>(index)];
}

const engine::AssetRef<engine::Sprite>* EffectPreview(int index) {
  InvestmentManager* c = InvestmentManager::singleton();
  if (!c || index < 0 || static_cast<size_t>(index) >= c->UnlockableEffects().size())
    return nullptr;
  return &c->UnlockableEffects()[static_cast<size_t>(index)].Preview();
}

void Show(engine::Image* image, const engine::AssetRef<engine::Sprite>* sprite) {
  if (image && sprite) image->SetSprite(sprite->shared());
}

// The lists mark what the design wears; after a change they show it anew.
void RefreshLists() {
  std::vector<UIListUnlockable*> lists;
  engine::Lifecycle::FindObjectsOfType(lists, true);
  for (UIListUnlockable* l : lists) l->RefreshItems();
}

}  // namespace

void UIBipedDesigner::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(costume_list);
  QT_FIELD(_nameInput);
  QT_FIELD(_costumeImage);
  QT_FIELD(_effectImage);
  QT_FIELD(_uIList);
  QT_FIELD(_uIListItemBipedDesign);
}

bool UIBipedDesigner::IsBlank(const std::string& name) {
  // An empty string has no such character either, so "" and "  " are both blank while " a" is not.
  return name.find_first_not_of(' ') == std::string::npos;
}

bool UIBipedDesigner::InputEmpty() const {
  engine::InputField* field = _nameInput.Get();
  // A missing input field counts as empty, so Back then keeps the design's old name.
  return !field || IsBlank(field->text());
}

BipedDesign* UIBipedDesigner::design() const {
  return _bipedDesign;
}

void UIBipedDesigner::Populate(BipedDesign* design, UIListItemBipedDesign* item) {
  _bipedDesign = design;
  _uIListItemBipedDesign = item;
  // A null design has already replaced the previous one here, so later choices cannot reach the
  // old design, but the screen keeps showing what it did.
  if (!design) return;
  if (engine::InputField* field = _nameInput.Get()) field->SetTextWithoutNotify(design->Name());
  Show(_costumeImage.Get(), CostumeSprite(design->SpriteIndex()));
  // The effect picture shows the design's own effect too; left as it was, it would show what
  // the last design edited (or the authored picture) wore.
  Show(_effectImage.Get(), EffectPreview(design->EffectIndex()));
  if (engine::GameObject* list = costume_list.Get()) list->SetActive(true);
  // Comes after the new design is stored, since the lists mark what that design wears.
  RefreshLists();
}

void UIBipedDesigner::SetCostume(Unlockable* unlockable) {
  Choose(unlockable, false);
}

void UIBipedDesigner::SetEffect(Unlockable* unlockable) {
  Choose(unlockable, true);
}

// Without an entry or a catalogue nothing changes, not even the picture. The lists are refreshed
// last, once the design holds the new index.
void UIBipedDesigner::Choose(Unlockable* unlockable, bool effect) {
  InvestmentManager* catalogue = InvestmentManager::singleton();
  if (!unlockable || !catalogue) return;
  engine::Image* image = (effect ? _effectImage : _costumeImage).Get();
  if (image) image->SetSprite(unlockable->Preview().shared());
  if (_bipedDesign) {
    // The setters clamp, so an entry from another catalogue (index -1) stores 0.
    if (effect)
      _bipedDesign->SetEffectIndex(
          InvestmentManager::GetUnlockableIndex(unlockable, catalogue->UnlockableEffects()));
    else
      _bipedDesign->SetSpriteIndex(
          InvestmentManager::GetUnlockableIndex(unlockable, catalogue->UnlockableCostumes()));
  }
  RefreshLists();
}

void UIBipedDesigner::Back() {
  engine::InputField* field = _nameInput.Get();
  // The name goes in before Display and Save, so the list entry and the saved profile both get it.
  // It is passed on as typed, with any spaces around it.
  if (_bipedDesign && field && !InputEmpty()) _bipedDesign->SetName(field->text());
  if (UIListItemBipedDesign* item = _uIListItemBipedDesign.Get()) item->Display();
  gameObject()->SetActive(false);
  if (UIList* list = _uIList.Get()) list->gameObject()->SetActive(true);
  if (InvestmentManager* catalogue = InvestmentManager::singleton()) catalogue->Save();
}

}  // namespace game
