/*
 * Holds the look of one biped and converts it to and from a save record. The index setters bound
 * their input by two catalogue sizes shared by the whole program, while the constructor and
 * FromRecord bypass those bounds. ToRecord and FromRecord form a pair: member names, types and
 * order must change in both together, or written designs are no longer accepted.
 */
#include "game/persistence/BipedDesign.h"

#include <algorithm>

#include "game/persistence/GameSaveManager.h"

namespace game {

namespace {

int32_t g_costumeSpriteCount = 0;
int32_t g_effectCount = 0;

// With a count of 5, 7 becomes 4 and -2 becomes 0. With a count of 0, 7 stays 7; that case needs
// its own branch because std::clamp is undefined when its upper bound, here -1, lies below the
// lower one.
int32_t Clamp(int32_t v, int32_t count) {
  return count > 0 ? std::clamp(v, 0, count - 1) : std::max(v, 0);
}

}  // namespace

BipedDesign::BipedDesign(std::string name, int32_t spriteIndex, int32_t effectIndex)
    : _name(std::move(name)), _spriteIndex(spriteIndex), _effectIndex(effectIndex) {}

void BipedDesign::SetSpriteIndex(int32_t index) {
  _spriteIndex = Clamp(index, g_costumeSpriteCount);
}

void BipedDesign::SetEffectIndex(int32_t index) {
  _effectIndex = Clamp(index, g_effectCount);
}

void BipedDesign::SetCatalogueCounts(int32_t costumeSpriteCount, int32_t effectCount) {
  g_costumeSpriteCount = std::max(costumeSpriteCount, 0);
  g_effectCount = std::max(effectCount, 0);
}

void BipedDesign::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(_name);
  QT_FIELD(_spriteIndex);
  QT_FIELD(_effectIndex);
}

engine::NrbfRecordPtr BipedDesign::ToRecord() const {
  using engine::NrbfType;
  auto r = std::make_shared<engine::NrbfRecord>();
  r->className = CLASS_NAME;
  r->libraryName = GameSaveManager::LIBRARY;
  r->Add("_name", NrbfType::String, _name)
      .Add("_spriteIndex", NrbfType::Int32, _spriteIndex)
      .Add("_effectIndex", NrbfType::Int32, _effectIndex);
  return r;
}

std::optional<BipedDesign> BipedDesign::FromRecord(const engine::NrbfRecord& r) {
  using engine::NrbfType;
  // Members are matched by position below, so the count check must come first to keep the three
  // index accesses in range.
  if (r.className != CLASS_NAME || r.libraryName != GameSaveManager::LIBRARY ||
      r.members.size() != 3)
    return std::nullopt;
  const engine::NrbfMember& name = r.members[0];
  const engine::NrbfMember& sprite = r.members[1];
  const engine::NrbfMember& effect = r.members[2];
  if (name.name != "_name" || name.type != NrbfType::String || sprite.name != "_spriteIndex" ||
      sprite.type != NrbfType::Int32 || effect.name != "_effectIndex" ||
      effect.type != NrbfType::Int32)
    return std::nullopt;
  const auto* spriteIndex = std::get_if<int32_t>(&sprite.value);
  const auto* effectIndex = std::get_if<int32_t>(&effect.value);
  if (!spriteIndex || !effectIndex) return std::nullopt;
  BipedDesign d;
  // A null name reads as empty: the designer shows it as such.
  if (const auto* s = std::get_if<std::string>(&name.value)) d._name = *s;
  // Assigned directly, not through the setters, so a stored index survives even if it exceeds the
  // current catalogue.
  d._spriteIndex = *spriteIndex;
  d._effectIndex = *effectIndex;
  return d;
}

}  // namespace game
