#include "game/persistence/Unlockable.h"

namespace game {

Unlockable::Unlockable(std::string name, int32_t price, bool unlocked, bool allowGift)
    : _name(std::move(name)), _price(price), _unlocked(unlocked), _allowGift(allowGift) {}

void Unlockable::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(_name);
  QT_FIELD(_price);
  QT_FIELD(_unlocked);
  QT_FIELD(_allowGift);
  QT_FIELD(_preview);
}

}  // namespace game
