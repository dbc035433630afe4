// The title menu's own screens, driven through the real scene: the exit confirmation, the
// settings screen and the coin counter.

#include <functional>
#include <string>

#include "engine/audio/AudioSettings.h"
#include "engine/core/Application.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/sandbox/GameSettings.h"
#include "game/ui/UIAnimationSet.h"
#include "tests/game/FlowTestSupport.h"

using flowtest::FlowTest;

namespace {

// Plays the title menu as a player would, with keys, pad buttons, taps and direct presses, and
// checks which panels show, where the focus sits and what is stored. The input helpers send a held
// state and then a released one, a frame each, so that repeated calls count as separate presses.
// Objects are looked up by scene path at the moment of use. Preferences, the quit flag and the
// profile are shared with the engine and game, and the tests read results from there.
class MenuScreensTest : public FlowTest {
 public:
  void SetUp() override {
    FlowTest::SetUp();
    LoadMenu();
    Frames(30);
  }
  // The quit request belongs to the application and not to the scene, so it is cleared here;
  // otherwise the quitting test would leave it set for the next one.
  void TearDown() override {
    engine::Application::ResetQuit();
    FlowTest::TearDown();
  }

  void Input(const engine::Input::FrameState& s) {
    engine::Input::SetFrameState(s);
    Frame();
  }
  void Key(const std::string& key) {
    engine::Input::FrameState s;
    s.keysHeld = {key};
    Input(s);
    Input({});
  }
  // Takes a pointer to the button's member, so one helper serves every button. The pad stays
  // connected in the second frame, which makes the release the only change.
  void PadButton(bool engine::GamePadState::*button) {
    engine::Input::FrameState s;
    s.pads[0].connected = true;
    s.pads[0].*button = true;
    Input(s);
    s.pads[0].*button = false;
    Input(s);
  }
  /// A tap on the element's centre, as a finger makes it.
  void Tap(const std::string& path) {
    engine::GameObject* go = Find(path);
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_NE(go, nullptr) << path;
    auto* rt = engine::RectTransform::Of(go->transform());
    engine::Touch t;
    t.position = rt->screenRect().center();
    engine::Input::FrameState s;
    s.touches = {t};
    Input(s);
    Input({});
  }
  // A panel under a hidden parent counts as not shown, and so does a path that finds nothing.
  static bool Shown(const std::string& path) {
    engine::GameObject* go = Find(path);
    return go && go->activeInHierarchy();
  }
  // Gives the full scene path, or an empty string when there is no event system or nothing is
  // selected.
  static std::string Focused() {
    engine::EventSystem* es = engine::EventSystem::current();
    engine::GameObject* go = es ? es->currentSelectedGameObject() : nullptr;
    return go ? go->Path() : "";
  }
  template <class T>
  static T* Get(const std::string& path) {
    engine::GameObject* go = Find(path);
    return go ? go->GetComponent<T>() : nullptr;
  }

  static constexpr const char* EXIT = "Canvas/ExitPanel";
  static constexpr const char* SETTINGS = "Canvas/Settings";
};

TEST_F(MenuScreensTest, EveryBackKeyOpensTheExitPanelAndItsAnswersWork) {
  struct Case {
    const char* what;
    // The test is passed in because the lambdas capture nothing, yet need its input helpers.
    std::function<void(MenuScreensTest&)> back;
  };
  const Case cases[] = {
      {"Escape", [](MenuScreensTest& t) { t.Key("Escape"); }},
      {"the pad's Back", [](MenuScreensTest& t) { t.PadButton(&engine::GamePadState::back); }},
      {"the pad's B", [](MenuScreensTest& t) { t.PadButton(&engine::GamePadState::b); }},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(Shown(EXIT)) << c.what;
    c.back(*this);
    EXPECT_TRUE(Shown(EXIT)) << c.what;
    // The focus starts on the harmless answer, so confirming at once does not quit.
    EXPECT_EQ(Focused(), std::string(EXIT) + "/Window/No") << c.what;
    // Back again answers "stay".
    c.back(*this);
    EXPECT_FALSE(Shown(EXIT)) << c.what;
  }
  Key("Escape");
  Press(std::string(EXIT) + "/Window/No");
  Frame();
  EXPECT_FALSE(Shown(EXIT));
  EXPECT_FALSE(engine::Application::quitRequested());
}

TEST_F(MenuScreensTest, QuittingSavesTheProfile) {
  // This changes the profile in memory and the test makes no save call of its own; the 23 read
  // after the restart shows that answering Yes stored it.
  game::GameManager::singleton()->Profile()->SetCoins(23);
  Key("Escape");
  Press(std::string(EXIT) + "/Window/Yes");
  EXPECT_TRUE(engine::Application::quitRequested());
  RestartProgram();
  LoadMenu();
  EXPECT_EQ(game::GameManager::singleton()->Profile()->Coins(), 23);
}

TEST_F(MenuScreensTest, BackOnAnOpenScreenClosesItWithoutTheExitPanel) {
  Tap("Canvas/Menu/Settings");
  ASSERT_TRUE(Shown(SETTINGS));
  Key("Escape");
  EXPECT_FALSE(Shown(SETTINGS));
  EXPECT_FALSE(Shown(EXIT));
  // Closing gives the focus back to the button that opened the screen.
  EXPECT_EQ(Focused(), "Canvas/Menu/Settings");
}

TEST_F(MenuScreensTest, SettingsAreStoredAsPreferencesAndShownAsStored) {
  // Stored before the screen opens, so the slider has to pick up the preference on opening: 0.3 is
  // shown as "30%".
  engine::Prefs::SetFloat(engine::AudioSettings::MUSIC_VOLUME_KEY, 0.3f);
  Press("Canvas/Menu/Settings");
  Frame();
  std::string win = std::string(SETTINGS) + "/Window/";
  EXPECT_NEAR(Get<engine::Slider>(win + "Music")->value(), 0.3f, 1e-5f);
  EXPECT_EQ(TextOf(win + "MusicValue"), "30%");

  // The focus starts on the master volume; left steps it down by a tenth.
  EXPECT_EQ(Focused(), win + "Master");
  Key("Left");
  Key("Left");
  // Two steps of a tenth from full volume: 100 - 2 * 10 = 80. The master volume is kept as a whole
  // percentage, while the music volume above is a fraction.
  EXPECT_EQ(engine::Prefs::GetInt(engine::AudioSettings::MASTER_VOLUME_KEY), 80);
  EXPECT_EQ(TextOf(win + "MasterValue"), "80%");
  Get<engine::Slider>(win + "Effects")->SetValue(0.45f);
  EXPECT_FLOAT_EQ(engine::AudioSettings::effectsVolume(), 0.45f);

  struct Flag {
    const char* toggle;
    const char* key;
  };
  const Flag flags[] = {{"Fullscreen", game::GameSettings::FULLSCREEN_KEY},
                        {"ReducedShake", game::GameSettings::REDUCED_SHAKE_KEY},
                        {"ReducedTurn", game::GameSettings::REDUCED_TURN_KEY},
                        {"HighContrast", game::GameSettings::HIGH_CONTRAST_KEY}};
  for (const Flag& f : flags) {
    // The -1 comes back only when the key is absent, so this tells "never stored" from a stored 0
    // and shows that opening the screen writes nothing.
    EXPECT_EQ(engine::Prefs::GetInt(f.key, -1), -1) << f.toggle << " has a designed default";
    Get<engine::Toggle>(win + f.toggle)->OnSubmit();
    EXPECT_EQ(engine::Prefs::GetInt(f.key), 1) << f.toggle;
  }
  // The ghost of the best run is on unless turned off.
  EXPECT_TRUE(Get<engine::Toggle>(win + "Ghosts")->isOn());
  // Ghosts begins on, so one submit stores 0, where the flags above went from off to 1.
  Get<engine::Toggle>(win + "Ghosts")->OnSubmit();
  EXPECT_EQ(engine::Prefs::GetInt(game::GameSettings::GHOSTS_KEY, -1), 0);
  // Closing and reopening makes the toggles show the stored values again.
  Key("Escape");
  Press("Canvas/Menu/Settings");
  Frame();
  for (const Flag& f : flags) EXPECT_TRUE(Get<engine::Toggle>(win + f.toggle)->isOn()) << f.toggle;
  EXPECT_FALSE(Get<engine::Toggle>(win + "Ghosts")->isOn());
}

TEST_F(MenuScreensTest, HighContrastRecoloursTheTheme) {
  auto* theme = Get<game::MyLevelManager>("MyLevelManager");
  ASSERT_NE(theme, nullptr);
  // A copy, so it keeps the old colour while the theme's field changes.
  engine::Color before = theme->color_camera;
  Press("Canvas/Menu/Settings");
  Frame();
  Get<engine::Toggle>(std::string(SETTINGS) + "/Window/HighContrast")->OnSubmit();
  engine::Color after = theme->color_camera;
  // The three channels together must rise by more than 0.5, so a barely visible change would fail.
  EXPECT_GT(after.r + after.g + after.b, before.r + before.g + before.b + 0.5f);
  Get<engine::Toggle>(std::string(SETTINGS) + "/Window/HighContrast")->OnSubmit();
  // Exact equality: switching off must bring back the original colour, not one computed back from
  // the bright one.
  EXPECT_EQ(theme->color_camera, before);
}

TEST_F(MenuScreensTest, TheCoinCounterPulsesOnAGainAndDipsOnASpend) {
  auto* anims = Get<game::UIAnimationSet>("Canvas/Coins");
  ASSERT_NE(anims, nullptr);
  game::Profile& p = *game::GameManager::singleton()->Profile();
  // Only the profile is changed; the counter is not told, and has to notice the difference during
  // the next frame.
  p.SetCoins(p.Coins() + 5);
  Frame();
  EXPECT_TRUE(anims->Find("pulse")->playing);
  EXPECT_FALSE(anims->Find("dip")->playing);
  Frames(40);
  p.SetCoins(p.Coins() - 2);
  Frame();
  EXPECT_TRUE(anims->Find("dip")->playing);
}

}  // namespace
