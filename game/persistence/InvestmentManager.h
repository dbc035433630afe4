#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/render/Sprite.h"
#include "game/persistence/Unlockable.h"

namespace game {

/// The catalogue of what can be unlocked: costumes with their sprites and death effects with
/// their templates, index for index. Authored in the title menu; the first instance of a run
/// stays (surviving scene loads) and later ones remove themselves. While the game runs its
/// entries' Unlocked flags are the truth; the profile carries a copy for storage.
class InvestmentManager : public engine::Component {
  QT_COMPONENT(InvestmentManager, engine::Component)

 public:
  /// The catalogue of the run, or null before the title menu made one.
  static InvestmentManager* singleton() { return _singleton.Get(); }

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  std::vector<Unlockable>& UnlockableCostumes() { return _unlockableCustumes; }
  const std::vector<Unlockable>& UnlockableCostumes() const { return _unlockableCustumes; }
  /// Costume sprite i belongs to costume entry i.
  const std::vector<engine::AssetRef<engine::Sprite>>& CostumeSprites() const {
    return _custumeSprites;
  }
  std::vector<Unlockable>& UnlockableEffects() { return _unlockableEffects; }
  const std::vector<Unlockable>& UnlockableEffects() const { return _unlockableEffects; }
  /// Death-effect template i belongs to effect entry i.
  const std::vector<engine::Handle<engine::GameObject>>& Effects() const { return _effects; }

  /// Index of the entry that is the very same object as `unlockable`; -1 when none is.
  static int32_t GetUnlockableIndex(const Unlockable* unlockable,
                                    const std::vector<Unlockable>& unlockables);
  /// Saves the profile through the application manager (after the designer changed it).
  void Save();
  /// Raised by Save: the application manager saves the profile (see GameRegistration).
  static inline engine::Event<> OnSave;

 private:
  static inline engine::Handle<InvestmentManager> _singleton;
  std::vector<Unlockable> _unlockableCustumes;
  std::vector<engine::AssetRef<engine::Sprite>> _custumeSprites;
  std::vector<Unlockable> _unlockableEffects;
  std::vector<engine::Handle<engine::GameObject>> _effects;
};

}  // namespace game
