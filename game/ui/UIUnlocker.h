#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UIAction.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class Unlockable;
class UIListItemUnlockable;

/// The unlock panel: offers a locked costume or effect for its price and buys it with the
/// profile's coins. Too few coins open the coins panel instead and change nothing.
class UIUnlocker : public engine::Component {
  QT_COMPONENT(UIUnlocker, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;

  /// Shows the panel offering `unlockable` (of `item`), its price and preview.
  void Show(Unlockable* unlockable, UIListItemUnlockable* item);
  /// The purchase; run by the panel's confirm button.
  void Unlock();

  Unlockable* offered() const { return _unlockable; }

  /// Runs after a purchase went through (the sound of it).
  engine::UIAction onUnlocked;
  /// Runs when the coins were too few.
  engine::UIAction onRefused;

 private:
  engine::Handle<engine::GameObject> _buyCoinsScreen;
  engine::Handle<engine::Text> _priceText;
  engine::Handle<engine::Image> _previewImage;
  /// The entry's name; may be unset.
  engine::Handle<engine::Text> _nameText;
  /// On the coins panel: how many coins are missing; may be unset.
  engine::Handle<engine::Text> _shortText;
  Unlockable* _unlockable = nullptr;
  engine::Handle<UIListItemUnlockable> _uIListItemUnlockable;
};

}  // namespace game
