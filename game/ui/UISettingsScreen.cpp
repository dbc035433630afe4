/*
 * Keeps a panel of sliders and toggles in step with the stored volumes and game options. Enabling
 * writes the stored values into the widgets and then connects the change handlers; from then on
 * each handler stores a changed value at once, so there is no separate save step. Disabling drops
 * the connections. Handles are tested before use, so a layout may leave a widget or label unset.
 */
#include "game/ui/UISettingsScreen.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSettings.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Prefs.h"
#include "engine/core/Screen.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/generation/ChooseMyColor.h"
#include "game/generation/MyLevelManager.h"
#include "game/sandbox/GameSettings.h"

namespace game {

QT_DEFINE_COMPONENT(UISettingsScreen)

void UISettingsScreen::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_master);
  QT_FIELD(_music);
  QT_FIELD(_effects);
  QT_FIELD(_masterValue);
  QT_FIELD(_musicValue);
  QT_FIELD(_effectsValue);
  QT_FIELD(_fullscreen);
  QT_FIELD(_reducedShake);
  QT_FIELD(_reducedTurn);
  QT_FIELD(_highContrast);
  QT_FIELD(_ghosts);
}

void UISettingsScreen::OnEnable() {
  Load();
  // Emptying the set first keeps handlers from being connected twice should the screen be enabled
  // again without a disable in between.
  _widgets.Clear();
  if (auto* s = _master.Get())
    _widgets += s->valueChanged.Add(this, &UISettingsScreen::MasterChanged);
  if (auto* s = _music.Get())
    _widgets += s->valueChanged.Add(this, &UISettingsScreen::MusicChanged);
  if (auto* s = _effects.Get())
    _widgets += s->valueChanged.Add(this, &UISettingsScreen::EffectsChanged);
  if (auto* t = _fullscreen.Get())
    _widgets += t->valueChanged.Add(this, &UISettingsScreen::FullscreenChanged);
  if (auto* t = _reducedShake.Get())
    _widgets += t->valueChanged.Add(this, &UISettingsScreen::ReducedShakeChanged);
  if (auto* t = _reducedTurn.Get())
    _widgets += t->valueChanged.Add(this, &UISettingsScreen::ReducedTurnChanged);
  if (auto* t = _highContrast.Get())
    _widgets += t->valueChanged.Add(this, &UISettingsScreen::HighContrastChanged);
  if (auto* t = _ghosts.Get())
    _widgets += t->valueChanged.Add(this, &UISettingsScreen::GhostsChanged);
}

void UISettingsScreen::OnDisable() {
  _widgets.Clear();
}

// Uses the setters that do not notify: showing a stored value must not run the handler that would
// store it again.
void UISettingsScreen::Load() {
  auto slider = [](engine::Slider* s, float v) {
    if (s) s->SetValueWithoutNotify(v);
  };
  slider(_master.Get(), engine::AudioSettings::masterVolume());
  slider(_music.Get(), engine::AudioSettings::musicVolume());
  slider(_effects.Get(), engine::AudioSettings::effectsVolume());
  ShowPercent(_masterValue.Get(), engine::AudioSettings::masterVolume());
  ShowPercent(_musicValue.Get(), engine::AudioSettings::musicVolume());
  ShowPercent(_effectsValue.Get(), engine::AudioSettings::effectsVolume());
  auto toggle = [](engine::Toggle* t, bool on) {
    if (t) t->SetIsOnWithoutNotify(on);
  };
  // With nothing stored fullscreen counts as off, and only a stored 1 turns the switch on.
  toggle(_fullscreen.Get(), engine::Prefs::GetInt(GameSettings::FULLSCREEN_KEY, 0) == 1);
  toggle(_reducedShake.Get(), GameSettings::ReducedShake());
  toggle(_reducedTurn.Get(), GameSettings::ReducedTurn());
  toggle(_highContrast.Get(), GameSettings::HighContrast());
  // The ghost is the other way round: on by default, and off only for a stored 0.
  toggle(_ghosts.Get(), engine::Prefs::GetInt(GameSettings::GHOSTS_KEY, 1) != 0);
}

// What is polled is the stored key, not the window, so a fullscreen switch made elsewhere shows
// here only if it stores the key. The silent setter keeps this poll from running
// FullscreenChanged, which would request the switch once more.
void UISettingsScreen::Update() {
  // F11 switches fullscreen while the screen is open; the switch follows it.
  if (auto* t = _fullscreen.Get())
    t->SetIsOnWithoutNotify(engine::Prefs::GetInt(GameSettings::FULLSCREEN_KEY, 0) == 1);
}

// Rounds to the nearest whole percent: 0.456 gives 45.6 and shows as "46%", where a plain cast
// would show 45.
void UISettingsScreen::ShowPercent(engine::Text* label, float value01) {
  if (label) label->SetText(std::to_string(static_cast<int>(std::lround(value01 * 100))) + "%");
}

void UISettingsScreen::MasterChanged(float v) {
  engine::AudioSettings::SetMasterVolume(v);
  // The label reads the volume back after setting it, so it shows what the audio settings hold
  // rather than the raw slider position.
  ShowPercent(_masterValue.Get(), engine::AudioSettings::masterVolume());
}

void UISettingsScreen::MusicChanged(float v) {
  engine::AudioSettings::SetMusicVolume(v);
  ShowPercent(_musicValue.Get(), engine::AudioSettings::musicVolume());
}

void UISettingsScreen::EffectsChanged(float v) {
  engine::AudioSettings::SetEffectsVolume(v);
  ShowPercent(_effectsValue.Get(), engine::AudioSettings::effectsVolume());
}

void UISettingsScreen::FullscreenChanged(bool on) {
  // The key has to be stored as well as the switch requested: Update copies it into the toggle
  // every frame, so an unstored choice would flip back on the next one.
  engine::Prefs::SetInt(GameSettings::FULLSCREEN_KEY, on ? 1 : 0);
  engine::Screen::RequestFullScreen(on);
}

void UISettingsScreen::ReducedShakeChanged(bool on) {
  GameSettings::SetReducedShake(on);
}

void UISettingsScreen::ReducedTurnChanged(bool on) {
  GameSettings::SetReducedTurn(on);
}

void UISettingsScreen::HighContrastChanged(bool on) {
  // Stored before recolouring, since ApplyColours is handed no value and can only work from what
  // is already set.
  GameSettings::SetHighContrast(on);
  ApplyColours();
}

void UISettingsScreen::GhostsChanged(bool on) {
  engine::Prefs::SetInt(GameSettings::GHOSTS_KEY, on ? 1 : 0);
}

// Works in two full passes: every theme found sets up its colours before the first applier runs.
// Mixing the passes could let an applier run against a theme that still holds the old colours.
void UISettingsScreen::ApplyColours() {
  std::vector<MyLevelManager*> themes;
  engine::Lifecycle::FindObjectsOfType(themes);
  for (MyLevelManager* m : themes) m->initColors();
  std::vector<ChooseMyColor*> appliers;
  engine::Lifecycle::FindObjectsOfType(appliers);
  for (ChooseMyColor* c : appliers) c->Apply();
}

}  // namespace game
