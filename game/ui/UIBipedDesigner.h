#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class Image;
class InputField;
}  // namespace engine

namespace game {

class BipedDesign;
class Unlockable;
class UIList;
class UIListItemBipedDesign;

/// The designer screen: renames a biped design and chooses its costume and death effect. Going
/// back stores a name that is not blank, refreshes the design's entry, returns to the design
/// list and saves the profile.
class UIBipedDesigner : public engine::Component {
  QT_COMPONENT(UIBipedDesigner, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;

  /// True when the name typed is empty or only spaces (U+0020); a tab is not blank.
  bool InputEmpty() const;
  static bool IsBlank(const std::string& name);

  /// Edits `design` (shown by `item`): its name into the field, its costume and effect into
  /// the pictures, and the costume list shown.
  void Populate(BipedDesign* design, UIListItemBipedDesign* item);
  void SetCostume(Unlockable* unlockable);
  void SetEffect(Unlockable* unlockable);
  void Back();

  BipedDesign* design() const;

 private:
  /// Shows the entry's preview and puts it on the design, as its costume or its effect.
  void Choose(Unlockable* unlockable, bool effect);

  engine::Handle<engine::GameObject> costume_list;
  engine::Handle<engine::InputField> _nameInput;
  engine::Handle<engine::Image> _costumeImage;
  engine::Handle<engine::Image> _effectImage;
  engine::Handle<UIList> _uIList;
  engine::Handle<UIListItemBipedDesign> _uIListItemBipedDesign;
  // Designs live in the profile, which outlives the menu's screens.
  BipedDesign* _bipedDesign = nullptr;
};

}  // namespace game
