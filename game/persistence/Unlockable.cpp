#include "game/persistence/Unlockable.h"

namespace game {

Unlockable::Unlockable(std::string name, int32_t price, bool unlocked, bool allowGift)
    : _name(std::move(name)), _price(price), _unlocked(unlocked), _allowGift(allowGift) {}

void Unlockable::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(_name);
  // A negative price would pay the buyer, and at the integer's end overflow the coins.
  QT_FIELD_RANGE(_price, 0, INT32_MAX);
  QT_FIELD(_unlocked);
  QT_FIELD(_allowGift);
  QT_FIELD(_preview);
}

}  // namespace game
