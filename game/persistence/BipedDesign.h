#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/services/NrbfValue.h"

namespace game {

/// How one biped of the flock looks: its name, costume sprite and death effect.
class BipedDesign {
 public:
  static constexpr const char* CLASS_NAME = "BipedDesign";

  BipedDesign() = default;
  /// Stores the values unchanged (no clamping), as a loaded design keeps its indices.
  BipedDesign(std::string name, int32_t spriteIndex, int32_t effectIndex);

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  int32_t SpriteIndex() const { return _spriteIndex; }
  /// Clamped to 0 .. costume sprite count - 1 (to 0 and up while the count is unknown).
  void SetSpriteIndex(int32_t index);
  int32_t EffectIndex() const { return _effectIndex; }
  /// Clamped to 0 .. effect template count - 1 (to 0 and up while the count is unknown).
  void SetEffectIndex(int32_t index);

  /// The catalogue's sizes, which bound the two index setters; set by the catalogue when it
  /// starts. A count of 0 means unknown.
  static void SetCatalogueCounts(int32_t costumeSpriteCount, int32_t effectCount);

  void Reflect(engine::FieldVisitor& v);

  engine::NrbfRecordPtr ToRecord() const;
  /// None when the record is not a BipedDesign laid out as ToRecord writes it.
  static std::optional<BipedDesign> FromRecord(const engine::NrbfRecord& record);

  bool operator==(const BipedDesign& o) const = default;

 private:
  std::string _name;
  int32_t _spriteIndex = 0;
  int32_t _effectIndex = 0;
};

}  // namespace game
