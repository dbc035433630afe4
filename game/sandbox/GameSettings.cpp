#include "game/sandbox/GameSettings.h"

#include "engine/core/Prefs.h"

namespace game {

namespace {
bool Flag(const char* key) {
  return engine::Prefs::GetInt(key, 0) == 1;
}
void SetFlag(const char* key, bool on) {
  engine::Prefs::SetInt(key, on ? 1 : 0);
}
}  // namespace

bool GameSettings::ReducedShake() {
  return Flag(REDUCED_SHAKE_KEY);
}
bool GameSettings::ReducedTurn() {
  return Flag(REDUCED_TURN_KEY);
}
bool GameSettings::HighContrast() {
  return Flag(HIGH_CONTRAST_KEY);
}
void GameSettings::SetReducedShake(bool on) {
  SetFlag(REDUCED_SHAKE_KEY, on);
}
void GameSettings::SetReducedTurn(bool on) {
  SetFlag(REDUCED_TURN_KEY, on);
}
void GameSettings::SetHighContrast(bool on) {
  SetFlag(HIGH_CONTRAST_KEY, on);
}

}  // namespace game
