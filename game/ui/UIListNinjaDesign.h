#pragma once

#include "game/ui/UIList.h"

namespace game {

class BipedDesign;
class UIBipedDesigner;
class UIListItemBipedDesign;

/// The list of biped designs: one entry, for the first design of the live profile (the one the
/// player's ninja wears). Clicking it opens the designer.
class UIListNinjaDesign : public UIList {
  QT_COMPONENT(UIListNinjaDesign, UIList)

 public:
  void Reflect(engine::FieldVisitor& v) override;

  /// Hides the list, shows the designer and hands it the design and its entry.
  void ClickCallback(BipedDesign* design, UIListItemBipedDesign* item);

 protected:
  void Initialise() override;

 private:
  engine::Handle<engine::GameObject> _listItemBipedDesignTemplate;
  engine::Handle<UIBipedDesigner> _uIBipedDesigner;
};

}  // namespace game
