/*
 * Registers the rating base class and exposes its difficulty to field visitors.
 */
#include "game/generation/DifficultyRatable.h"

namespace game {

QT_DEFINE_COMPONENT(DifficultyRatable)

void DifficultyRatable::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_difficulty);
}

}  // namespace game
