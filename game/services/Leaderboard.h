#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Text;
}

namespace game {

class RandomNameTest;

/// The leaderboard screen of the title menu: the three best players (name, short score,
/// country) and the player's own name, best score, rank and country. Opening the board signs
/// the device in, reads the top three, uploads the best score under the player's name and
/// then reads the player's own rank; each step starts when the previous answer arrives and an
/// answer with errors ends the chain quietly (the texts keep what they showed).
class Leaderboard : public engine::Component {
  QT_COMPONENT(Leaderboard, engine::Component)

 public:
  static constexpr const char* LEADERBOARD_SHORT_CODE = "HIGH_SCORE_LBA";
  static constexpr const char* SCORE_EVENT = "SCORE_EVT";
  static constexpr const char* SCORE_ATTR = "SCORE_ATTR";
  static constexpr const char* NAME_ATTR = "NAME_ATTR";
  static constexpr const char* PREF_NAME = "name";
  static constexpr const char* PREF_USER_ID = "user_id";
  static constexpr const char* PREF_FIRSTNAME = "firstname";
  static constexpr const char* PREF_SCORE = "score";
  /// The countries shown instead of the reported one for the three fixed user names.
  static constexpr const char* FIXED_COUNTRIES[3] = {"ZA", "BR", "MX"};

  Leaderboard();
  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  /// Starts the online exchange (the screen's button).
  void showLeaderboard();
  /// Requests the top three.
  void initLeaderboardScores();
  /// Uploads the best score under the player's name.
  void updateMySocre();
  /// Shows the best score (the preference "score").
  void initMyScore();
  /// Requests the player's own entry.
  void initMyRank();
  /// A new random user name, stored and shown; it reaches the board with the next upload.
  void getNewUsername();
  /// The short form of a score: 999 -> "999", 1500 -> "1.50K", 2500000 -> "2.50M".
  static std::string getOtherScore(float score);

  engine::Handle<engine::Text> name_1_text, name_2_text, name_3_text;
  engine::Handle<engine::Text> score_1_text, score_2_text, score_3_text;
  engine::Handle<engine::Text> country_1_text, country_2_text, country_3_text;
  engine::Handle<engine::Text> my_country_text;
  engine::Handle<engine::Text> my_name_text;
  engine::Handle<engine::Text> my_rank_text;
  engine::Handle<engine::Text> my_score_text;
  /// The best score last read from the preference "score" (a score, despite its name).
  int32_t new_coins = 0;
  /// Three user names (a first-list word, a second-list word and three digits) whose rows
  /// show FIXED_COUNTRIES instead of the reported country.
  std::vector<std::string> fixedCountryNames;

 private:
  RandomNameTest* Names() const;
};

}  // namespace game
