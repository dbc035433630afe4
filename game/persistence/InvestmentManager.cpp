/*
 * Keeps one catalogue of unlockables alive across scenes and publishes its sizes to BipedDesign,
 * whose setters clamp by them. The first instance to wake claims the singleton, and later ones
 * destroy themselves. Save only raises OnSave; the writing is left to listeners.
 */
#include "game/persistence/InvestmentManager.h"

#include "engine/core/GameObject.h"
#include "game/persistence/BipedDesign.h"

namespace game {

QT_DEFINE_COMPONENT(InvestmentManager)

void InvestmentManager::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_unlockableCustumes);
  QT_FIELD(_custumeSprites);
  QT_FIELD(_unlockableEffects);
  QT_FIELD(_effects);
}

void InvestmentManager::Awake() {
  if (singleton() && singleton() != this) {
    // The catalogue that came along from an earlier scene holds this run's unlocks.
    Destroy(gameObject());
    return;
  }
  _singleton = this;
  gameObject()->DontDestroyOnLoad();
  BipedDesign::SetCatalogueCounts(static_cast<int32_t>(_custumeSprites.size()),
                                  static_cast<int32_t>(_effects.size()));
}

void InvestmentManager::OnDestroy() {
  // A rejected duplicate must not clear the counts that the surviving catalogue set.
  if (singleton() == this) {
    _singleton.Reset();
    BipedDesign::SetCatalogueCounts(0, 0);
  }
}

// Compares addresses, not contents: the pointer must refer to an element of this very vector. A
// copy or null gives -1.
int32_t InvestmentManager::GetUnlockableIndex(const Unlockable* unlockable,
                                              const std::vector<Unlockable>& unlockables) {
  for (size_t i = 0; i < unlockables.size(); ++i)
    if (&unlockables[i] == unlockable) return static_cast<int32_t>(i);
  return -1;
}

void InvestmentManager::Save() {
  OnSave.Invoke();
}

}  // namespace game
