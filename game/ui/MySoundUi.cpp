/*
 * Plays the linked audio source's own clip as a one-shot, and stays silent when no source is
 * linked.
 */
#include "game/ui/MySoundUi.h"

#include "engine/audio/AudioSource.h"

namespace game {

QT_DEFINE_COMPONENT(MySoundUi)

void MySoundUi::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(splashSound);
}

void MySoundUi::playSplash() {
  if (engine::AudioSource* source = splashSound.Get()) source->PlayOneShot(source->clip());
}

}  // namespace game
