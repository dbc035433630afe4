#include "game/world/Livable.h"

namespace game {

QT_DEFINE_COMPONENT(Livable)

void Livable::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_lifeSpan);
}

void Livable::Awake() {
  // A span of 0 would remove the object at the end of this very frame; that is what it asks for.
  engine::Object::Destroy(gameObject(), _lifeSpan);
}

}  // namespace game
