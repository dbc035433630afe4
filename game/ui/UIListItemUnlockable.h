#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "game/ui/UIListItem.h"

namespace game {

class Unlockable;
class UIListUnlockable;

/// A list entry showing one costume or death effect of the catalogue: its preview, and its
/// name when owned or "Use Coins" (with the price) while locked, in the matching colour. A
/// mark shows on the entry the edited design wears.
class UIListItemUnlockable : public UIListItem {
  QT_COMPONENT(UIListItemUnlockable, UIListItem)

 public:
  static constexpr const char* LOCKED_TEXT = "Use Coins";
  using Callback = std::function<void(Unlockable*, UIListItemUnlockable*)>;

  void Reflect(engine::FieldVisitor& v) override;

  void Populate(Unlockable* unlockable, UIListUnlockable* owner, Callback callback);
  void Display();
  void Refresh() { Display(); }
  void CallbackClick() override;

  Unlockable* unlockable() const { return _unlockable; }
  UIListUnlockable* owner() const;

 private:
  engine::Color _unlockedTextColor{0.12f, 0.13f, 0.22f, 1};
  engine::Color _lockedTextColor{0.55f, 0.42f, 0.1f, 1};
  /// The price, shown while the entry is locked; may be unset.
  engine::Handle<engine::Text> _priceText;
  /// Shown while locked (a padlock and the price); may be unset.
  engine::Handle<engine::GameObject> _lockedLook;
  /// Shown on the entry the edited design wears; may be unset.
  engine::Handle<engine::GameObject> _wornMark;

  // Catalogue entries live as long as the catalogue, which outlives every menu.
  Unlockable* _unlockable = nullptr;
  Callback _unlockableCallback;
  engine::Handle<UIListUnlockable> _uIListUnlockable;
};

}  // namespace game
