#include "game/generation/LevelContext.h"

namespace game {

std::string LevelContext::getCurrentLevelRNG() {
  if (level_no == 0 || !lookup) return {};
  std::string state;
  int last = 0;
  if (!lookup(level_no, state, last)) return {};
  return state;
}

bool LevelContext::SelectLevel(int levelNo) {
  if (!lookup) return false;
  std::string state;
  int last = 0;
  if (!lookup(levelNo, state, last)) return false;
  level_no = levelNo;
  level_level = last;
  return true;
}

}  // namespace game
