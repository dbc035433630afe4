/*
 * Reads the stored progress and asks the installed lookup for level data. Progress is clamped on
 * every read without writing the preference back, and both lookup users treat a missing catalogue
 * as an unknown level.
 */
#include "game/generation/LevelContext.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace game {

int LevelContext::LevelReached() {
  // Read every time a menu opens: one line per damaged value is enough.
  static std::optional<int32_t> reported;
  // A stored 250 is used as 101 and a stored -3 as 1. A valid read clears the remembered value, so
  // the same damage appearing again later is logged again.
  int32_t stored = engine::Prefs::GetInt(PREF_LEVEL_REACHED, 1);
  if (stored >= 1 && stored <= LEVEL_REACHED_MAX) {
    reported.reset();
    return stored;
  }
  int used = stored < 1 ? 1 : LEVEL_REACHED_MAX;
  if (reported != stored) {
    reported = stored;
    engine::Log::Warning("levels", std::string("the stored ") + PREF_LEVEL_REACHED + " " +
                                       std::to_string(stored) + " is outside 1 to " +
                                       std::to_string(LEVEL_REACHED_MAX) + "; using " +
                                       std::to_string(used));
  }
  return used;
}

std::string LevelContext::getCurrentLevelRNG() {
  if (level_no == 0 || !lookup) return {};
  std::string state;
  int last = 0;
  if (!lookup(level_no, state, last)) return {};
  return state;
}

bool LevelContext::SelectLevel(int levelNo) {
  if (!lookup) return false;
  // The lookup fills locals, so a failed one cannot leave level_no and level_level half changed.
  std::string state;
  int last = 0;
  if (!lookup(levelNo, state, last)) return false;
  level_no = levelNo;
  level_level = last;
  return true;
}

}  // namespace game
