/*
 * Checks the colour themes of the levels at three depths: the colours a loaded game scene ends up
 * with, the tables behind them, and the parser that turns a table text into a colour. The scene
 * tests set the static level_no first, then load game_base, then run a frame, because the level
 * manager picks its colours while the scene is created and the sprites and particle systems are
 * read after that frame. The table tests need no game scene: they add a MyLevelManager to an empty
 * one and read its vectors directly.
 */
#include "game/generation/ChooseMyColor.h"

#include <algorithm>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/generation/MyLevelManager.h"
#include "tests/game/FlowTestSupport.h"

using flowtest::FlowTest;
using game::MyLevelManager;

namespace {

void ExpectColor(engine::Color got, engine::Color want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 1e-6f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-6f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-6f) << what;
  EXPECT_NEAR(got.a, want.a, 1e-6f) << what;
}

// No step of this chain is checked, so the object must exist in the active scene and carry a
// SpriteRenderer.
engine::Color SpriteColor(const char* object) {
  return engine::SceneManager::GetActiveScene()
      ->Find(object)
      ->GetComponent<engine::SpriteRenderer>()
      ->color();
}

engine::Color StartColor(const char* object) {
  return engine::SceneManager::GetActiveScene()
      ->Find(object)
      ->GetComponent<engine::ParticleSystem>()
      ->startColor();
}

}  // namespace

class ChooseMyColorTest : public FlowTest {};

TEST_F(ChooseMyColorTest, ThemesGiveTheKnownColours) {
  // The sky colours here are the table values before lightening; the water ones are compared as
  // they stand. From level 1 on, splash, bubbles and water share one rgb and differ only in alpha
  // (0.6, 0.9, 0.7); in the level 0 row the water body has an rgb of its own.
  struct Case {
    int levelNo;
    engine::Color camera, front, back, splash, bubbles, water;
  };
  const Case cases[] = {
      {0,
       {0.72f, 0.63f, 0.03f, 1},
       {0.62f, 0.54f, 0.02f, 1},
       {0.67f, 0.59f, 0.02f, 1},
       {0.57f, 0.85f, 0.62f, 0.6f},
       {0.57f, 0.85f, 0.62f, 0.9f},
       {0.26f, 0.88f, 0.69f, 0.7f}},
      {1,
       {0.75f, 0.50f, 1.00f, 1},
       {0.60f, 0.40f, 1.00f, 1},
       {0.65f, 0.30f, 1.00f, 1},
       {0.30f, 0.76f, 1.00f, 0.6f},
       {0.30f, 0.76f, 1.00f, 0.9f},
       {0.30f, 0.76f, 1.00f, 0.7f}},
      {28,
       {0.00f, 0.47f, 0.70f, 1},
       {0.00f, 0.40f, 0.60f, 1},
       {0.00f, 0.33f, 0.50f, 1},
       {1.00f, 0.30f, 1.00f, 0.6f},
       {1.00f, 0.30f, 1.00f, 0.9f},
       {1.00f, 0.30f, 1.00f, 0.7f}},
      {50,
       {1.00f, 1.00f, 0.50f, 1},
       {1.00f, 1.00f, 0.40f, 1},
       {1.00f, 1.00f, 0.30f, 1},
       {0.00f, 0.17f, 0.50f, 0.6f},
       {0.00f, 0.17f, 0.50f, 0.9f},
       {0.00f, 0.17f, 0.50f, 0.7f}},
      {90,
       {0.84f, 0.84f, 0.84f, 1},
       {0.77f, 0.77f, 0.77f, 1},
       {0.73f, 0.73f, 0.73f, 1},
       {0.73f, 0.73f, 0.73f, 0.6f},
       {0.73f, 0.73f, 0.73f, 0.9f},
       {0.73f, 0.73f, 0.73f, 0.7f}},
      {100,
       {0.15f, 0.15f, 0.15f, 1},
       {0.11f, 0.11f, 0.11f, 1},
       {0.07f, 0.07f, 0.07f, 1},
       {0.07f, 0.07f, 0.07f, 0.6f},
       {0.07f, 0.07f, 0.07f, 0.9f},
       {0.07f, 0.07f, 0.07f, 0.7f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelNo);
    MyLevelManager::level_no = c.levelNo;
    engine::SceneManager::LoadSceneNow("game_base");
    // The level manager's creation step has the colours before any start step.
    auto* levels = engine::Lifecycle::FindObjectOfType<MyLevelManager>();
    ASSERT_NE(levels, nullptr);
    ExpectColor(levels->color_water_color, c.water, "water body");
    Frame();
    auto* cam = Find("Main Camera")->GetComponent<engine::Camera>();
    // A sky that would hide the dark walls (levels 28 and 100 here) is lightened: its three
    // colours move toward white by one step, so the hue and the layers' order stay.
    engine::Color got = cam->backgroundColor();
    // Lightening is got = c + (1 - c) * t, so t = (got - c) / (1 - c) for one channel. The lowest
    // channel is used because it lies farthest from white, which keeps the divisor large. With low
    // 0.15, as at level 100, a result of 0.32 would give t = 0.17 / 0.85 = 0.2.
    float low = std::min({c.camera.r, c.camera.g, c.camera.b});
    // The exact comparison works because std::min returns one of the three values unchanged. On a
    // tie, as with the greys, red is taken first.
    float gotLow = low == c.camera.r ? got.r : low == c.camera.g ? got.g : got.b;
    float t = (gotLow - low) / (1.0f - low);
    bool lightened = c.levelNo == 28 || c.levelNo == 100;
    EXPECT_EQ(t > 0.01f, lightened);
    // Applies the t measured on the camera to any table colour and leaves alpha alone. Using that
    // same t for both sky sprites is what proves that the three layers moved by one shared step.
    auto toward = [&](engine::Color w) {
      return engine::Color{w.r + (1 - w.r) * t, w.g + (1 - w.g) * t, w.b + (1 - w.b) * t, w.a};
    };
    // The rgb tolerance is wider than in ExpectColor, since t is itself computed from a rounded
    // float and then multiplied back in.
    auto near = [](engine::Color a, engine::Color b, const std::string& what) {
      EXPECT_NEAR(a.r, b.r, 1e-5f) << what;
      EXPECT_NEAR(a.g, b.g, 1e-5f) << what;
      EXPECT_NEAR(a.b, b.b, 1e-5f) << what;
      EXPECT_NEAR(a.a, b.a, 1e-6f) << what;
    };
    near(got, toward(c.camera), "camera");
    near(SpriteColor("sky front"), toward(c.front), "front sky");
    near(SpriteColor("sky back"), toward(c.back), "back sky");
    // The water colours are compared without toward(): lightening must touch only the sky, even at
    // levels 28 and 100.
    ExpectColor(StartColor("Splash"), c.splash, "splash");
    ExpectColor(StartColor("Bubbles"), c.bubbles, "bubbles");
  }
}

TEST_F(ChooseMyColorTest, TheObjectNameDecidesWhichSkyColourASpriteTakes) {
  // Level 1 suits this test because its front (0.60, 0.40, 1.00) and back (0.65, 0.30, 1.00)
  // colours differ, so the result tells which came last, and because its sky is not lightened, so
  // raw table values can be expected.
  MyLevelManager::level_no = 1;
  engine::SceneManager::LoadSceneNow("game_base");
  Frame();
  // Level 1 has no such grey among its colours, so a match means that no theme colour was written.
  const engine::Color untouched{0.5f, 0.5f, 0.5f, 1};
  // Both words: the back colour is applied last.
  ExpectColor(SpriteColor("front and back"), {0.65f, 0.30f, 1.00f, 1}, "both");
  // Neither word ("Sky" is not "back"): the sprite keeps its colour.
  ExpectColor(SpriteColor("Sky"), untouched, "neither");
  // An applier with only particle systems colours them and no sprite of its own.
  ExpectColor(StartColor("Splash"), {0.30f, 0.76f, 1.00f, 0.6f}, "splash");
}

TEST_F(ChooseMyColorTest, AllLevelsHaveColourTablesThatChangeInRuns) {
  engine::Scene* s = engine::SceneManager::CreateEmptyScene("themes");
  auto* m = s->CreateGameObject("Levels")->AddComponent<MyLevelManager>();
  const std::vector<std::string>* tables[] = {&m->water_splash_colors, &m->water_bubbles_colors,
                                              &m->water_colors,        &m->camera_colors,
                                              &m->sky_front_colors,    &m->sky_back_colors};
  // The index is the level number and entry 0 belongs to free mode, hence 101 entries for 100
  // levels. The assertion also guards the indexing up to 100 below.
  for (const auto* t : tables) ASSERT_EQ(t->size(), 101u);
  EXPECT_EQ(m->water_splash_colors, m->water_bubbles_colors);
  for (size_t i = 1; i <= 100; ++i) EXPECT_EQ(m->water_colors[i], m->water_splash_colors[i]) << i;
  EXPECT_NE(m->water_colors[0], m->water_splash_colors[0]);

  // Camera and both skies change together, at 41 run starts; the water at 41 of its own.
  auto starts = [](const std::vector<std::string>& t) {
    // Collects the levels whose text differs from the one before. Level 1 counts even if it equals
    // entry 0, so the free-mode theme has no say: texts A, A, A, B for levels 1 to 4 give 1 and 4.
    std::vector<int> out;
    for (int i = 1; i <= 100; ++i)
      if (i == 1 || t[static_cast<size_t>(i)] != t[static_cast<size_t>(i - 1)]) out.push_back(i);
    return out;
  };
  std::vector<int> sky = starts(m->camera_colors);
  EXPECT_EQ(sky.size(), 41u);
  EXPECT_EQ(starts(m->sky_front_colors), sky);
  EXPECT_EQ(starts(m->sky_back_colors), sky);
  for (int level : {1, 4, 7, 34, 37, 39, 41, 79, 81, 84, 87, 90, 93, 96, 100})
    EXPECT_NE(std::find(sky.begin(), sky.end(), level), sky.end()) << level;
  // The pair check after this finds a run of one level by a second start right behind the first.
  // Level 100 stands alone at the end but has no start after it, so it does not count.
  EXPECT_EQ(starts(m->water_colors).size(), 41u);
  for (int a : sky)
    for (int b : sky)
      if (b == a + 1) ADD_FAILURE() << "a run of one level at " << a;

  // Greys getting darker from 90 to 99, near black at 100, in every table.
  for (const auto* t : tables) {
    // Starts above the highest channel value, 1, so the first comparison passes. After the loop it
    // holds the grey of level 100.
    float previous = 2;
    for (size_t i = 90; i <= 100; ++i) {
      // In "rgb(0.72,0.63,0.03)" the parts begin at characters 4, 9 and 14 and are 4 long; the
      // last argument becomes the alpha, which the texts do not hold.
      engine::Color c = MyLevelManager::ParseColor((*t)[i], 4, 9, 14, 4, 1);
      EXPECT_EQ(c.r, c.g) << i;
      EXPECT_EQ(c.g, c.b) << i;
      EXPECT_LE(c.r, previous) << i;
      previous = c.r;
    }
    EXPECT_LT(previous, 0.2f);
  }
}

TEST_F(ChooseMyColorTest, ColourTextsReadTheSameInEveryLocaleAndNeverPastTheEnd) {
  struct Case {
    const char* text;
    engine::Color want;
  };
  // Parts are cut by position, not at commas. The text cut short has 13 characters, so blue, due
  // at 14, reads 0. With commas for points the slices are "0,72", "0,63" and "0,03", and each
  // stops at its comma and reads 0.
  const Case cases[] = {
      {"rgb(0.72,0.63,0.03)", {0.72f, 0.63f, 0.03f, 0.5f}},
      {"rgb(1.00,0.00,0.50)", {1.0f, 0.0f, 0.5f, 0.5f}},
      {"rgb(0.72,0.63", {0.72f, 0.63f, 0, 0.5f}},  // cut short: the missing part reads 0
      {"rgb(0,72,0,63,0,03)", {0, 0, 0, 0.5f}},    // a comma is no decimal point
      {"", {0, 0, 0, 0.5f}},
  };
  for (const Case& c : cases)
    ExpectColor(MyLevelManager::ParseColor(c.text, 4, 9, 14, 4, 0.5f), c.want, c.text);

  // A level number outside the tables (set by hand) falls back to the free-mode theme.
  engine::Scene* s = engine::SceneManager::CreateEmptyScene("themes");
  auto* m = s->CreateGameObject("Levels")->AddComponent<MyLevelManager>();
  for (int outside : {-1, 101, 5000}) {
    MyLevelManager::level_no = outside;
    // Adding the component has already picked colours for an earlier level_no, so they must be
    // picked again after each change.
    m->initColors();
    ExpectColor(m->color_camera, {0.72f, 0.63f, 0.03f, 1}, std::to_string(outside));
  }
}
