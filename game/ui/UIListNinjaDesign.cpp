/*
 * Fills the list with a single entry built from a template, and swaps the list for the designer
 * when that entry is clicked. Initialise runs the base step first, because Add needs the rectangle
 * it takes, then populates the copy and adds it. If the manager, profile, designs or template are
 * missing, the list stays empty.
 */
#include "game/ui/UIListNinjaDesign.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "game/gameplay/GameManager.h"
#include "game/ui/UIBipedDesigner.h"
#include "game/ui/UIListItemBipedDesign.h"

namespace game {

QT_DEFINE_COMPONENT(UIListNinjaDesign)

void UIListNinjaDesign::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_listItemBipedDesignTemplate);
  QT_FIELD(_uIBipedDesigner);
}

void UIListNinjaDesign::Initialise() {
  UIList::Initialise();
  GameManager* manager = GameManager::singleton();
  const engine::GameObject* itemTemplate = _listItemBipedDesignTemplate.Get();
  // The empty check is what makes index 0 valid further down.
  if (!manager || !manager->Profile() || manager->Profile()->bipedDesigns.empty() || !itemTemplate)
    return;
  // Only the first design: the player's own ninja.
  engine::GameObject* copy = engine::Instantiate(itemTemplate, transform());
  auto* item = copy ? copy->GetComponent<UIListItemBipedDesign>() : nullptr;
  if (!item) return;
  copy->SetName("Design0");
  item->Populate(manager->Profile(), 0,
                 [this](BipedDesign* d, UIListItemBipedDesign* i) { ClickCallback(d, i); });
  Add(item);
}

// The entry looks its design up at the moment of the click, so design is null if the profile no
// longer holds it by then; it is passed on as it is.
void UIListNinjaDesign::ClickCallback(BipedDesign* design, UIListItemBipedDesign* item) {
  gameObject()->SetActive(false);
  if (UIBipedDesigner* designer = _uIBipedDesigner.Get()) {
    designer->gameObject()->SetActive(true);
    designer->Populate(design, item);
  }
}

}  // namespace game
