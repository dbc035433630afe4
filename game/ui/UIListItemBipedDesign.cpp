#include "game/ui/UIListItemBipedDesign.h"

#include "game/persistence/BipedDesign.h"
#include "game/persistence/InvestmentManager.h"
#include "game/persistence/Profile.h"

namespace game {

QT_DEFINE_COMPONENT(UIListItemBipedDesign)

void UIListItemBipedDesign::Populate(std::shared_ptr<Profile> profile, int designIndex,
                                     Callback callback) {
  // The design lives in the profile's list; held by index so the entry never points at a
  // design the profile has let go.
  _profile = std::move(profile);
  _designIndex = designIndex;
  _bipedDesignCallback = std::move(callback);
  Display();
}

BipedDesign* UIListItemBipedDesign::bipedDesign() const {
  if (!_profile || _designIndex < 0 ||
      static_cast<size_t>(_designIndex) >= _profile->bipedDesigns.size())
    return nullptr;
  return &_profile->bipedDesigns[static_cast<size_t>(_designIndex)];
}

void UIListItemBipedDesign::Display() {
  BipedDesign* design = bipedDesign();
  if (!design) return;
  if (InvestmentManager* catalogue = InvestmentManager::singleton()) {
    const auto& sprites = catalogue->CostumeSprites();
    auto i = static_cast<size_t>(design->SpriteIndex());
    if (i < sprites.size()) ShowSprite(sprites[i].shared());
  }
  ShowText(design->Name());
}

void UIListItemBipedDesign::CallbackClick() {
  if (_bipedDesignCallback) _bipedDesignCallback(bipedDesign(), this);
}

}  // namespace game
