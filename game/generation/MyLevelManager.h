#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/generation/LevelContext.h"
#include "game/world/WaterTheme.h"

namespace engine {
class Scrollbar;
class Text;
}  // namespace engine

namespace game {

/// The level catalogue and the level selection: the 100 stored generator states with the
/// final chamber index of each level, the six colour tables of the level themes, the player's
/// progress in the preference "level_reached" and the buttons that start levels. Stands in the
/// title menu and in the game scene; its statics carry the chosen level across the scene load.
class MyLevelManager : public engine::Component, public WaterTheme {
  QT_COMPONENT(MyLevelManager, engine::Component)

 public:
  static constexpr const char* PREF_LEVEL_REACHED = LevelContext::PREF_LEVEL_REACHED;
  static constexpr int LEVEL_COUNT = 100;
  /// Where the catalogue data lives, under assets/.
  static constexpr const char* LEVELS_FILE = "settings/levels.json";

  /// Number of the level being played (1..100); 0 is free mode. Shared with the chamber
  /// generator through LevelContext.
  static inline int& level_no = LevelContext::level_no;
  /// Final chamber index of the level being played; free mode leaves it as it was.
  static inline int& level_level = LevelContext::level_level;

  /// Final chamber index of each level, indexed by level number (entry 0 is unused).
  static const std::vector<int>& level_level_table();
  /// The stored generator state of a level (1..100), or the empty text for any other number.
  static std::string StoredState(int levelNumber);
  /// The chamber generator's view of the catalogue (LevelContext::lookup): false for an unknown
  /// level or a catalogue that cannot be read (logged).
  static bool LookupLevel(int levelNo, std::string& state, int& levelLevel);
  /// Reads the catalogue file now (it is otherwise read on first use). Throws AssetError
  /// naming the file and the field when it is malformed.
  static void LoadCatalogue();

  /// Fills the tables from the catalogue (throws AssetError when it is malformed).
  MyLevelManager();

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  /// `level_no` = levelNumber, then the application manager loads the game scene.
  void startLevel(int levelNumber);
  /// Raised by startLevel: the application manager starts the game (see GameRegistration).
  static inline engine::Event<> OnStartGame;
  /// The stored state of `level_no` in level mode; the empty text in free mode.
  std::string getCurrentLevelRNG() const;
  /// 1..100 starts that level, 101 (all levels done) starts level 100; other values do nothing.
  void levelNextClicked(int level_next);
  /// The level after `level_no`; after level 100, level 1.
  void nextClicked();
  /// The highest level reached (the preference, default 1).
  void levelClaimClicked();
  /// Fills the six colour fields from the tables at `level_no`.
  void initColors();

  /// A colour text "rgb(0.72,0.63,0.03)" read at the given offsets with `alpha` added. A
  /// component that is missing or not a decimal number reads as 0.
  static engine::Color ParseColor(const std::string& text, int redStart, int greenStart,
                                  int blueStart, int length, float alpha);

  // Text labels and objects of the scenes (each scene leaves the ones it does not need empty).
  engine::Handle<engine::Text> text_level_reached;
  engine::Handle<engine::Text> text_level_no;
  engine::Handle<engine::Scrollbar> scrollbar;
  engine::Handle<engine::GameObject> levelsGo;
  engine::Handle<engine::GameObject> flagEndGo;

  /// Indexed by level number; entry 0 (free mode) is empty.
  std::vector<std::string> levels_RNG;

  int rgb_red_start = 4;
  int rgb_green_start = 9;
  int rgb_blue_start = 14;
  int rgb_length = 4;

  // 101 colour texts each, indexed by level number (0 is free mode).
  std::vector<std::string> water_splash_colors;
  std::vector<std::string> water_bubbles_colors;
  std::vector<std::string> water_colors;
  std::vector<std::string> camera_colors;
  std::vector<std::string> sky_front_colors;
  std::vector<std::string> sky_back_colors;

  engine::Color color_water_splash;
  engine::Color color_water_bubbles;
  engine::Color color_water_color;
  engine::Color ThemeWaterColor() const override { return color_water_color; }
  engine::Color color_camera;
  engine::Color color_sky_front;
  engine::Color color_sky_back;

  /// The chambers' wall colour, and the contrast the sky keeps against it (WCAG-style): a
  /// theme whose sky would hide the dark walls gets its sky lightened, hue kept.
  engine::Color _wallColor{0.106f, 0.118f, 0.169f, 1.0f};
  float _minWallContrast = 3.0f;

 private:
  void KeepWallsInSight();
};

}  // namespace game
