/*
 * Fills the leaderboard screen from the backend and keeps the player's own row current. Opening
 * the board starts a chain of requests: sign in, fetch the top three, upload the stored best
 * score, then ask for the player's rank. Each step starts in the answer to an earlier one. Answers
 * may come after the screen is gone, so the callbacks hold a handle and look the component up
 * again. The player's own score needs no request and is refreshed from storage in Update.
 */
#include "game/services/Leaderboard.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Lifecycle.h"
#include "engine/core/Prefs.h"
#include "engine/services/BackendClient.h"
#include "engine/ui/Text.h"
#include "game/gameplay/HighScore.h"
#include "game/services/RandomNameTest.h"

namespace game {

QT_DEFINE_COMPONENT(Leaderboard)

namespace {

/// Writes a text only when it changes: the best score is shown every frame.
void Show(const engine::Handle<engine::Text>& text, const std::string& value) {
  if (engine::Text* t = text.Get(); t && t->text() != value) t->SetText(value);
}

}  // namespace

// Position matters: name i is paired with FIXED_COUNTRIES[i] when the rows are filled.
Leaderboard::Leaderboard()
    : fixedCountryNames{"SilentTiger217", "SwiftCrane508", "GoldenLotus734"} {}

void Leaderboard::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(name_1_text);
  QT_FIELD(name_2_text);
  QT_FIELD(name_3_text);
  QT_FIELD(score_1_text);
  QT_FIELD(score_2_text);
  QT_FIELD(score_3_text);
  QT_FIELD(country_1_text);
  QT_FIELD(country_2_text);
  QT_FIELD(country_3_text);
  QT_FIELD(my_country_text);
  QT_FIELD(my_name_text);
  QT_FIELD(my_rank_text);
  QT_FIELD(my_score_text);
  QT_FIELD(fixedCountryNames);
}

RandomNameTest* Leaderboard::Names() const {
  // Null when the scene has no such component; both callers check for it.
  return engine::Lifecycle::FindObjectOfType<RandomNameTest>();
}

void Leaderboard::Start() {
  // The preference marks that the first start has happened, so a name is generated here once and
  // not on later starts.
  if (engine::Prefs::GetInt(PREF_FIRSTNAME, 0) == 0) {
    engine::Prefs::SetInt(PREF_FIRSTNAME, 1);
    if (RandomNameTest* names = Names()) Show(my_name_text, names->GetRandomUsername());
  }
  initMyRank();
}

void Leaderboard::Update() {
  initMyScore();
}

void Leaderboard::showLeaderboard() {
  // Captures a handle instead of this: it yields null once the component is destroyed, where a raw
  // pointer would dangle.
  engine::Handle<Leaderboard> self(this);
  engine::BackendClient::Instance().DeviceAuthentication([self](const engine::BackendResponse& r) {
    // The answer is not checked for errors: the chain goes on to the board either way. A
    // failed sign-in carries no user id, and the stored one is kept rather than wiped.
    if (!r.userId.empty()) engine::Prefs::SetString(PREF_USER_ID, r.userId);
    if (Leaderboard* board = self.Get()) board->initLeaderboardScores();
  });
}

void Leaderboard::initLeaderboardScores() {
  engine::Handle<Leaderboard> self(this);
  engine::BackendClient::Instance().LeaderboardData(
      LEADERBOARD_SHORT_CODE, 3, [self](const engine::BackendResponse& r) {
        Leaderboard* board = self.Get();
        // After an error the texts stay as they were, and no upload is sent.
        if (!board || r.hasErrors) return;
        // The upload goes out before the top three are shown.
        board->updateMySocre();
        for (const engine::BackendEntry& e : r.entries) {
          std::string name = e.GetString(NAME_ATTR);
          // A row without a score shows 0 rather than nothing.
          float score = static_cast<float>(e.GetNumber(SCORE_ATTR).value_or(0));
          std::string country = e.country;
          // A row whose name equals entry 0 shows FIXED_COUNTRIES[0] in place of the country the
          // backend sent. The list is a reflected field and may have another length, hence both
          // bounds.
          for (size_t i = 0; i < board->fixedCountryNames.size() && i < 3; ++i)
            if (name == board->fixedCountryNames[i]) country = FIXED_COUNTRIES[i];
          // The rank is optional and must be present before it is dereferenced below.
          if (!e.rank) continue;
          const engine::Handle<engine::Text>* row[3][3] = {
              {&board->name_1_text, &board->score_1_text, &board->country_1_text},
              {&board->name_2_text, &board->score_2_text, &board->country_2_text},
              {&board->name_3_text, &board->score_3_text, &board->country_3_text}};
          // Guards the table index: rank 1 uses row[0] and rank 3 uses row[2]; other ranks have no
          // texts to fill.
          if (*e.rank < 1 || *e.rank > 3) continue;
          auto& texts = row[*e.rank - 1];
          Show(*texts[0], name);
          Show(*texts[1], getOtherScore(score));
          Show(*texts[2], country);
        }
      });
}

void Leaderboard::updateMySocre() {
  engine::Handle<Leaderboard> self(this);
  // The score travels as text, together with the stored name. Both are read at the moment of
  // sending.
  engine::BackendClient::Instance().LogEvent(SCORE_EVENT,
                                             {{SCORE_ATTR, std::to_string(HighScore::Stored())},
                                              {NAME_ATTR, engine::Prefs::GetString(PREF_NAME)}},
                                             [self](const engine::BackendResponse& r) {
                                               Leaderboard* board = self.Get();
                                               if (!board || r.hasErrors) return;
                                               board->initMyScore();
                                               // The rank is asked for again because the upload may
                                               // have moved the player.
                                               board->initMyRank();
                                             });
}

void Leaderboard::initMyScore() {
  // Despite its name, new_coins holds the stored best score, not coins.
  new_coins = HighScore::Stored();
  Show(my_score_text, std::to_string(new_coins));
}

void Leaderboard::initMyRank() {
  engine::Handle<Leaderboard> self(this);
  engine::BackendClient::Instance().AroundMe(
      LEADERBOARD_SHORT_CODE, 1, [self](const engine::BackendResponse& r) {
        Leaderboard* board = self.Get();
        if (!board || r.hasErrors) return;
        // Read when the answer arrives rather than when it was requested, so an id stored by a
        // sign-in in the meantime is used.
        const std::string me = engine::Prefs::GetString(PREF_USER_ID);
        for (const engine::BackendEntry& e : r.entries) {
          // The answer can hold neighbouring players too; just the row with the player's own id is
          // shown.
          if (e.userId != me) continue;
          // Rank 7 appears as "7. ".
          Show(board->my_rank_text, (e.rank ? std::to_string(*e.rank) : std::string()) + ". ");
          Show(board->my_name_text, engine::Prefs::GetString(PREF_NAME));
          Show(board->my_country_text, e.country);
        }
      });
  // Does not depend on the answer, so the name shows even when the request fails.
  Show(my_name_text, engine::Prefs::GetString(PREF_NAME));
}

void Leaderboard::getNewUsername() {
  if (RandomNameTest* names = Names()) Show(my_name_text, names->GetRandomUsername());
}

// Shortens large scores to two decimals and a suffix: 1500 gives "1.50K" and 2500000 gives
// "2.50M". The limits are exclusive, so exactly 1000 stays "1000". Smaller values print plainly,
// such as 12.5 as "12.5".
std::string Leaderboard::getOtherScore(float score) {
  const char* suffix = nullptr;
  float quotient = score;
  if (score > 1000000000.0f) {
    quotient = score / 1000000000.0f;
    suffix = "B";
  } else if (score > 1000000.0f) {
    quotient = score / 1000000.0f;
    suffix = "M";
  } else if (score > 1000.0f) {
    quotient = score / 1000.0f;
    suffix = "K";
  }
  // Ample room: the largest float divided by a billion has 30 digits before the point.
  char buf[64];
  if (suffix) {
    std::snprintf(buf, sizeof buf, "%.2f%s", static_cast<double>(quotient), suffix);
    return buf;
  }
  // The general form: whole numbers print as their digits, others with what they need.
  if (score == std::floor(score) && std::fabs(score) < 1e9f)
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(score));
  else
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(score));
  return buf;
}

}  // namespace game
