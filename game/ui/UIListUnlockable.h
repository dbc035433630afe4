#pragma once

#include <vector>

#include "game/Enums.h"
#include "game/ui/UIList.h"

namespace game {

class Unlockable;
class UIBipedDesigner;
class UIListItemUnlockable;
class UIUnlocker;

/// The list of costumes or of death effects, one entry per catalogue entry in catalogue
/// order. An owned entry goes onto the design being edited; a locked one opens the unlock
/// panel.
class UIListUnlockable : public UIList {
  QT_COMPONENT(UIListUnlockable, UIList)

 public:
  void Reflect(engine::FieldVisitor& v) override;

  /// The catalogue's costumes or effects, as the list shows.
  std::vector<Unlockable>* GetUnlockables() const;
  void ClickCallback(Unlockable* unlockable, UIListItemUnlockable* item);
  /// Hides the list's screen, then goes back from the designer that is shown.
  void Close();

  UnlockableType unlockableType() const { return _unlockableType; }
  /// Whether the design being edited wears this entry.
  bool IsWorn(const Unlockable* unlockable) const;
  /// Shows every entry again (after the design's choice changed).
  void RefreshItems();

 protected:
  void Initialise() override;

 private:
  engine::Handle<engine::GameObject> _screenContainer;
  engine::Handle<UIUnlocker> _uIUnlockScreen;
  UnlockableType _unlockableType = UnlockableType::Costume;
  engine::Handle<engine::GameObject> _uIListItemUnlockableTemplate;
  engine::Handle<UIBipedDesigner> _uIBipedDesigner;
};

}  // namespace game
