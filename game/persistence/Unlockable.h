#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/render/Sprite.h"

namespace game {

/// One thing the shop sells: a costume or a death effect, with its price and whether this
/// player owns it. Authored in the catalogue; the authored `_unlocked` is a new player's state.
class Unlockable {
 public:
  Unlockable() = default;
  Unlockable(std::string name, int32_t price, bool unlocked, bool allowGift = false);

  const std::string& Name() const { return _name; }
  /// In coins.
  int32_t Price() const { return _price; }
  void SetPrice(int32_t price) { _price = price; }
  bool Unlocked() const { return _unlocked; }
  void SetUnlocked(bool unlocked) { _unlocked = unlocked; }
  bool AllowGift() const { return _allowGift; }
  void SetAllowGift(bool allowGift) { _allowGift = allowGift; }
  /// The picture shown in lists and panels; may be unset.
  const engine::AssetRef<engine::Sprite>& Preview() const { return _preview; }

  void Reflect(engine::FieldVisitor& v);

 private:
  std::string _name;
  int32_t _price = 0;
  bool _unlocked = false;
  bool _allowGift = false;
  engine::AssetRef<engine::Sprite> _preview;
};

}  // namespace game
