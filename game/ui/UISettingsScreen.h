#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Slider;
class Text;
class Toggle;
}  // namespace engine

namespace game {

/// The settings screen: master, music and effects volume, fullscreen, the comfort options and
/// the ghost of the best run,
/// each shown as stored and stored as soon as it changes. The same screen serves the title menu
/// and the game's pause panel; a change of the colours applies to the running level at once.
class UISettingsScreen : public engine::Component {
  QT_COMPONENT(UISettingsScreen, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  /// Recolours the running scene after the high-contrast choice changed.
  static void ApplyColours();

 private:
  void Load();
  void ShowPercent(engine::Text* label, float value01);
  void MasterChanged(float v);
  void MusicChanged(float v);
  void EffectsChanged(float v);
  void FullscreenChanged(bool on);
  void ReducedShakeChanged(bool on);
  void ReducedTurnChanged(bool on);
  void HighContrastChanged(bool on);
  void GhostsChanged(bool on);

  engine::Handle<engine::Slider> _master, _music, _effects;
  engine::Handle<engine::Text> _masterValue, _musicValue, _effectsValue;
  engine::Handle<engine::Toggle> _fullscreen, _reducedShake, _reducedTurn, _highContrast, _ghosts;
  engine::Connections _widgets;
};

}  // namespace game
