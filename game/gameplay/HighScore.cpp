/*
 * Reads and raises the best score in the preferences, with Offer comparing against the cleaned-up
 * value from Stored.
 */
#include "game/gameplay/HighScore.h"

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace game {

int32_t HighScore::Stored() {
  // Read after every point: one line per damaged value is enough.
  static std::optional<int32_t> reported;
  int32_t stored = engine::Prefs::GetInt(PREF_SCORE, 0);
  if (stored >= 0) {
    // A good value clears the memory, so the same damage appearing again later is logged again.
    reported.reset();
    return stored;
  }
  if (reported != stored) {
    reported = stored;
    engine::Log::Warning("score", std::string("the stored ") + PREF_SCORE + " " +
                                      std::to_string(stored) + " is negative; using 0");
  }
  return 0;
}

bool HighScore::Offer(int32_t score) {
  // A tie is no new best: 50 against a stored 50 returns false.
  if (score <= Stored()) return false;
  engine::Prefs::SetInt(PREF_SCORE, score);
  return true;
}

}  // namespace game
