/*
 * Carries the player's progress to storage and back in two forms: named fields through Reflect,
 * and an NRBF record through ToRecord and FromRecord. FromRecord accepts just the layout ToRecord
 * writes, so member names, types and order have to change in both together. RefreshScore closes a
 * game by folding its score into the best one.
 */
#include "game/persistence/Profile.h"

#include "game/persistence/GameSaveManager.h"

namespace game {

namespace {

// std::vector<bool> hands out proxies, which the generic field walker cannot take.
void BoolArrayField(engine::FieldVisitor& v, const char* name, std::vector<bool>& flags) {
  // The length goes in as the current size. When loading, the vector is resized to n before the
  // loop, so the loop runs over the stored length.
  size_t n = flags.size();
  if (!v.BeginArray(name, n)) return;
  if (v.IsLoading()) flags.resize(n);
  for (size_t i = 0; i < flags.size(); ++i) {
    // The flag passes through a plain bool and is written back afterwards, which is how a loaded
    // value reaches the vector.
    bool b = flags[i];
    v.Visit(nullptr, b);
    flags[i] = b;
  }
  v.EndArray();
}

bool Is(const engine::NrbfMember& m, const char* name, engine::NrbfType type) {
  return m.name == name && m.type == type;
}

}  // namespace

void Profile::RefreshScore() {
  // Compare before clearing: with a best of 100, a score of 120 makes the best 120, while 80
  // leaves it at 100.
  if (_highScore < _score) _highScore = _score;
  _score = 0;
}

void Profile::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(_coins);
  QT_FIELD_AS("Score", _score);
  QT_FIELD_AS("HighScore", _highScore);
  BoolArrayField(v, "_unlockedCostumes", _unlockedCostumes);
  BoolArrayField(v, "_unlockedEffects", _unlockedEffects);
  QT_FIELD(bipedDesigns);
}

engine::NrbfRecordPtr Profile::ToRecord() const {
  using engine::NrbfType;
  std::vector<engine::NrbfRecordPtr> designs;
  designs.reserve(bipedDesigns.size());
  for (const BipedDesign& d : bipedDesigns) designs.push_back(d.ToRecord());
  auto r = std::make_shared<engine::NrbfRecord>();
  r->className = CLASS_NAME;
  r->libraryName = GameSaveManager::LIBRARY;
  r->Add("_coins", NrbfType::Int32, _coins)
      .Add("Score", NrbfType::Int32, _score)
      .Add("HighScore", NrbfType::Int32, _highScore)
      .Add("_unlockedCostumes", NrbfType::BooleanArray, _unlockedCostumes)
      .Add("_unlockedEffects", NrbfType::BooleanArray, _unlockedEffects)
      .Add("bipedDesigns", NrbfType::ClassArray, std::move(designs), BipedDesign::CLASS_NAME,
           GameSaveManager::LIBRARY);
  return r;
}

std::shared_ptr<Profile> Profile::FromRecord(const engine::NrbfRecord& r) {
  using engine::NrbfType;
  // The count is checked first because the checks below index members 0 to 5 directly.
  if (r.className != CLASS_NAME || r.libraryName != GameSaveManager::LIBRARY ||
      r.members.size() != 6)
    return nullptr;
  const auto& m = r.members;
  if (!Is(m[0], "_coins", NrbfType::Int32) || !Is(m[1], "Score", NrbfType::Int32) ||
      !Is(m[2], "HighScore", NrbfType::Int32) ||
      !Is(m[3], "_unlockedCostumes", NrbfType::BooleanArray) ||
      !Is(m[4], "_unlockedEffects", NrbfType::BooleanArray) ||
      !Is(m[5], "bipedDesigns", NrbfType::ClassArray) ||
      m[5].className != BipedDesign::CLASS_NAME || m[5].libraryName != GameSaveManager::LIBRARY)
    return nullptr;
  // The type tag and the held value are separate, so the value is tested too; get_if gives null on
  // a mismatch.
  const auto* coins = std::get_if<int32_t>(&m[0].value);
  const auto* score = std::get_if<int32_t>(&m[1].value);
  const auto* highScore = std::get_if<int32_t>(&m[2].value);
  if (!coins || !score || !highScore) return nullptr;

  auto p = std::make_shared<Profile>();
  p->_coins = *coins;
  p->_score = *score;
  p->_highScore = *highScore;
  // Unlike the numbers, a missing flag list is no reason to refuse: the new profile keeps its
  // empty one.
  if (const auto* flags = std::get_if<std::vector<bool>>(&m[3].value))
    p->_unlockedCostumes = *flags;
  if (const auto* flags = std::get_if<std::vector<bool>>(&m[4].value)) p->_unlockedEffects = *flags;
  if (const auto* designs = std::get_if<std::vector<engine::NrbfRecordPtr>>(&m[5].value)) {
    p->bipedDesigns.reserve(designs->size());
    for (const engine::NrbfRecordPtr& d : *designs) {
      std::optional<BipedDesign> design = d ? BipedDesign::FromRecord(*d) : std::nullopt;
      // One bad design refuses the whole profile. Skipping it would shift the later designs onto
      // the wrong bipeds, as they are matched by position.
      if (!design) return nullptr;
      p->bipedDesigns.push_back(std::move(*design));
    }
  }
  return p;
}

}  // namespace game
