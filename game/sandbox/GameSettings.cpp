/*
 * Reads and writes three on/off choices as integer preferences, where exactly 1 counts as on and a
 * missing key as off.
 */
#include "game/sandbox/GameSettings.h"

#include "engine/core/Prefs.h"

namespace game {

namespace {
// Asked for every frame by the camera and each high-contrast element.
bool Flag(const char* key, engine::Prefs::Kept<bool>& kept) {
  // The lambda reads the preference when kept needs a value. Each getter owns a static kept of its
  // own, since sharing one would mix up the answers of different keys.
  return kept.Get([key] { return engine::Prefs::GetInt(key, 0) == 1; });
}
void SetFlag(const char* key, bool on) {
  engine::Prefs::SetInt(key, on ? 1 : 0);
}
}  // namespace

bool GameSettings::ReducedShake() {
  static engine::Prefs::Kept<bool> kept;
  return Flag(REDUCED_SHAKE_KEY, kept);
}
bool GameSettings::ReducedTurn() {
  static engine::Prefs::Kept<bool> kept;
  return Flag(REDUCED_TURN_KEY, kept);
}
bool GameSettings::HighContrast() {
  static engine::Prefs::Kept<bool> kept;
  return Flag(HIGH_CONTRAST_KEY, kept);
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
