/*
 * Exposes the impact tuning values to the engine's field visitor.
 */
#include "game/bipeds/Surface.h"

namespace game {

QT_DEFINE_COMPONENT(Surface)

void Surface::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_killImpactor);
  QT_FIELD(_bounciness);
}

}  // namespace game
