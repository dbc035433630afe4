#pragma once

#include <functional>
#include <memory>

#include "game/ui/UIListItem.h"

namespace game {

class BipedDesign;
class Profile;

/// A list entry showing one biped design: its costume and its name.
class UIListItemBipedDesign : public UIListItem {
  QT_COMPONENT(UIListItemBipedDesign, UIListItem)

 public:
  using Callback = std::function<void(BipedDesign*, UIListItemBipedDesign*)>;

  /// Shows design `designIndex` of `profile`; the callback runs on a click.
  void Populate(std::shared_ptr<Profile> profile, int designIndex, Callback callback);
  /// Picture: the catalogue's costume sprite at the design's index; caption: its name.
  void Display();
  void Refresh() { Display(); }
  void CallbackClick() override;

  /// The design shown, or null when the profile no longer has it.
  BipedDesign* bipedDesign() const;

 private:
  std::shared_ptr<Profile> _profile;
  int _designIndex = -1;
  Callback _bipedDesignCallback;
};

}  // namespace game
