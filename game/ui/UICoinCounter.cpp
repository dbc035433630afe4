/*
 * Polls the coin count each frame and compares it with the last one shown, so whoever changes the
 * coins need not notify it.
 */
#include "game/ui/UICoinCounter.h"

#include <string>

#include "engine/ui/Text.h"
#include "game/gameplay/GameManager.h"

namespace game {

QT_DEFINE_COMPONENT(UICoinCounter)

void UICoinCounter::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_text);
  QT_FIELD(onGain);
  QT_FIELD(onSpend);
}

int UICoinCounter::Coins() {
  GameManager* m = GameManager::singleton();
  return m && m->Profile() ? m->Profile()->Coins() : -1;
}

void UICoinCounter::Show(int coins) {
  _shown = coins;
  if (engine::Text* t = _text.Get()) t->SetText(coins < 0 ? "0" : std::to_string(coins));
}

void UICoinCounter::OnEnable() {
  // What the counter shows when it appears is no gain.
  Show(Coins());
}

void UICoinCounter::Update() {
  int coins = Coins();
  if (coins == _shown) return;
  int before = _shown;
  Show(coins);
  // -1 means no profile: going from -1 to 50 shows 50 silently, while 50 to 30 runs `onSpend`.
  if (before < 0 || coins < 0) return;
  if (coins > before)
    onGain.Invoke();
  else
    onSpend.Invoke();
}

}  // namespace game
