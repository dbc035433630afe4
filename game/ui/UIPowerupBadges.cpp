/*
 * Shows a badge and a running time for each of two powerup states. Every frame Update reads both
 * states from the player's biped and passes them to Track, which keeps each badge's start time.
 */
#include "game/ui/UIPowerupBadges.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/bipeds/Biped.h"
#include "game/gameplay/Player.h"

namespace game {

QT_DEFINE_COMPONENT(UIPowerupBadges)

void UIPowerupBadges::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_nitro);
  QT_FIELD(_nitroTime);
  QT_FIELD(_normous);
  QT_FIELD(_normousTime);
}

// since holds the start time, or a negative value while the state is off. It is set only on the
// first frame the state is on, so the count runs on until the state ends, and the next start
// counts from zero.
void UIPowerupBadges::Track(bool on, float& since, engine::GameObject* badge, engine::Text* time) {
  float now = engine::Time::time();
  if (on && since < 0) since = now;
  if (!on) since = -1;
  if (badge && badge->activeSelf() != on) badge->SetActive(on);
  // The cast drops the fraction: 3.9 seconds reads "3s".
  if (on && time) time->SetText(std::to_string(static_cast<int>(now - since)) + "s");
}

void UIPowerupBadges::Update() {
  bool nitro = false, normous = false;
  // The first biped that is alive and active decides both badges. With no player or no such biped
  // both stay false, which hides the badges and resets their times.
  if (Player* player = Player::Find())
    for (const engine::Handle<Biped>& h : player->BipedHandles())
      if (Biped* b = h.Get(); b && !b->Dead() && b->gameObject()->activeSelf()) {
        nitro = b->UseNitroSpeed();
        // Only the magnitude matters, so a scale of -1 counts as normal size, while 1.5 or -1.5
        // lights the badge.
        normous = std::fabs(b->transform()->localScale().x) != 1.0f;
        break;
      }
  Track(nitro, _nitroSince, _nitro.Get(), _nitroTime.Get());
  Track(normous, _normousSince, _normous.Get(), _normousTime.Get());
}

}  // namespace game
