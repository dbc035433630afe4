#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/services/NrbfValue.h"
#include "game/persistence/BipedDesign.h"

namespace game {

/// Everything the player keeps between runs. Stored whole under "profile_data" in the save
/// store; the unlock flags are a stored copy of the catalogue's, index for index.
class Profile {
 public:
  static constexpr const char* CLASS_NAME = "Profile";

  int32_t Coins() const { return _coins; }
  void SetCoins(int32_t coins) { _coins = coins; }
  /// Adds (or, negative, takes away) coins, stopping at the integer's ends: a save file may
  /// hold any count, and one more coin must not wrap it round to a debt.
  void AddCoins(int32_t delta) { _coins = SaturatingAdd(_coins, delta); }
  /// Score of the game in progress.
  int32_t Score() const { return _score; }
  void SetScore(int32_t score) { _score = score; }
  /// Adds points, stopping at the integer's ends.
  void AddScore(int32_t delta) { _score = SaturatingAdd(_score, delta); }
  /// a + b, held within the range of a 32-bit counter.
  static int32_t SaturatingAdd(int32_t a, int32_t b) {
    int64_t sum = int64_t{a} + b;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
  }
  /// Best score of earlier games.
  int32_t HighScore() const { return _highScore; }
  void SetHighScore(int32_t score) { _highScore = score; }
  const std::vector<bool>& UnlockedCostumes() const { return _unlockedCostumes; }
  void SetUnlockedCostumes(std::vector<bool> flags) { _unlockedCostumes = std::move(flags); }
  const std::vector<bool>& UnlockedEffects() const { return _unlockedEffects; }
  void SetUnlockedEffects(std::vector<bool> flags) { _unlockedEffects = std::move(flags); }

  /// One design per biped of the flock, in spawn order.
  std::vector<BipedDesign> bipedDesigns;

  /// Ends a game's score: a better Score becomes HighScore, then Score is 0.
  void RefreshScore();

  void Reflect(engine::FieldVisitor& v);

  /// The record with all six members in order; bipedDesigns as an array of BipedDesign.
  engine::NrbfRecordPtr ToRecord() const;
  /// None when the record is not a Profile laid out as ToRecord writes it (a null flag array
  /// or design array reads as empty; a null design is refused).
  static std::shared_ptr<Profile> FromRecord(const engine::NrbfRecord& record);

  bool operator==(const Profile& o) const = default;

 private:
  int32_t _coins = 0;
  int32_t _score = 0;
  int32_t _highScore = 0;
  std::vector<bool> _unlockedCostumes;
  std::vector<bool> _unlockedEffects;
};

}  // namespace game
