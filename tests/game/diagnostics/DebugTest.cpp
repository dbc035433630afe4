// The development overlay: its lists, what it draws where, and its frame rate.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/runtime/Engine.h"
#include "game/diagnostics/Debug.h"
#include "game/geometry/ExtensionMethods.h"
#include "tests/support/WorldReset.h"

namespace {

using game::Development::Debug;

// Gives each test an empty scene and empty overlay lists. The lists are static and outlive the
// scene, so they are cleared on both sides of a test. A table test may also call SetUp and
// TearDown itself to get a fresh world for each case.
class DebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DropWorld();
    engine::Screen::Set(1080, 540);  // one screen pixel per overlay unit
    Debug::ResetLists();
    scene = engine::SceneManager::CreateEmptyScene("overlay");
  }
  void TearDown() override {
    testsupport::DropWorld();
    Debug::ResetLists();
    engine::Time::SetTimeScale(1);
    engine::Screen::Set(1280, 720);
  }
  // The overlay is made visible at once, so a test sees its texts without pressing the toggle key.
  Debug* Make() {
    Debug* d = scene->CreateGameObject("Debug")->AddComponent<Debug>();
    d->SetVisible(true);
    return d;
  }
  /// One frame; the draw list then holds what that frame drew.
  void Frame(float dt = 1.0f / 60.0f) {
    engine::DrawList::Current().Clear();
    engine::Engine::instance().RunFrame(dt);
  }
  /// Texts drawn in the last frame, with the top of their line (screen pixels, y up).
  struct Drawn {
    std::string text;
    float top;
  };
  // Commands without a font are skipped, and a text drawn in pure black would be dropped together
  // with the shadows.
  static std::vector<Drawn> Texts() {
    std::vector<Drawn> out;
    for (const auto& c : engine::DrawList::Current().commands())
      // The shadow under each text is drawn first, in black.
      if (c.font && c.color.r + c.color.g + c.color.b > 0) out.push_back({c.text, c.topLeft.y});
    return out;
  }
  // The result points into the vector passed in. A test that reads the line's position must keep
  // that vector in a variable; a temporary will do only for a comparison with null.
  static const Drawn* Find(const std::vector<Drawn>& texts, const std::string& t) {
    for (const Drawn& d : texts)
      if (d.text == t) return &d;
    return nullptr;
  }
  engine::Scene* scene = nullptr;
};

// Values are keyed by their first text: a second call with the same key replaces the message in
// place, so the list keeps the order of first use. A value shown before any overlay exists is
// dropped, not stored for later.
TEST_F(DebugTest, AValueIsOneLineWithItsLatestTextOnceAnOverlayExists) {
  Debug::ShowValue("Current Chamber", "1");
  EXPECT_TRUE(Debug::values().empty()) << "no overlay yet";
  Make();
  Debug::ShowValue("Current Chamber", "1");
  Debug::ShowValue("Other", "x", 12);
  Debug::ShowValue("Current Chamber", "2", 30);  // keeps its padding
  ASSERT_EQ(Debug::values().size(), 2u);
  EXPECT_EQ(Debug::values()[0].message, "2");
  EXPECT_EQ(Debug::values()[0].padding, 0);
  EXPECT_EQ(Debug::values()[1].padding, 12);
  Frame();
  EXPECT_NE(Find(Texts(), "Current Chamber 2"), nullptr);

  // A second overlay removes itself.
  Debug* first = Debug::singleton();
  scene->CreateGameObject("Debug2")->AddComponent<Debug>();
  // The second overlay goes only at the end of the frame, so that step is run by hand before the
  // singleton is checked.
  engine::Lifecycle::EndOfFrame();
  EXPECT_EQ(Debug::singleton(), first);
}

// Ten messages compete for eight lines, so m2 to m9 show at first. When m9 expires, nine are left
// and the newest eight are m1 to m8, which brings m1 back while m0 stays out.
TEST_F(DebugTest, TheEightNewestMessagesShowNewestLowestAndEachLeavesAfterItsTime) {
  Make();
  for (int i = 0; i < 10; ++i) Debug::Log("m" + std::to_string(i), i == 9 ? 1.0f : 5.0f);
  Frame();
  std::vector<Drawn> texts = Texts();
  EXPECT_EQ(Find(texts, "m0"), nullptr);
  EXPECT_EQ(Find(texts, "m1"), nullptr);
  for (int i = 2; i <= 9; ++i) ASSERT_NE(Find(texts, "m" + std::to_string(i)), nullptr) << i;
  EXPECT_LT(Find(texts, "m9")->top, Find(texts, "m8")->top) << "the newest sits lowest";
  // Positions count upwards, so a smaller top is lower on the screen. Lines lie 15 units apart,
  // which is 15 pixels at this screen size.
  EXPECT_FLOAT_EQ(Find(texts, "m8")->top - Find(texts, "m9")->top, 15.0f);
  // One second later the short one is gone and m1 shows again.
  for (int i = 0; i < 60; ++i) Frame();
  texts = Texts();
  EXPECT_EQ(Find(texts, "m9"), nullptr);
  EXPECT_NE(Find(texts, "m1"), nullptr);
  // With the 61 frames already run this makes 302, about 5.03 seconds. The extra frames keep
  // rounding in the summed frame times from leaving a message just short of its end.
  for (int i = 0; i < 4 * 60 + 1; ++i) Frame();
  EXPECT_TRUE(Debug::messages().empty()) << "five seconds by default";
}

// The object's name is added in brackets only if it is not empty. Unlike values, messages are kept
// even with no overlay in the scene, which is why the table runs before one is made.
TEST_F(DebugTest, LogLinesAndTheirObjectNames) {
  struct Case {
    const char* objectName;
    const char* shown;
  };
  const Case cases[] = {{"Biped(Clone)", "landed (Biped(Clone))"}, {"", "landed"}};
  for (const Case& c : cases) {
    Debug::ResetLists();
    Debug::Log("landed", c.objectName, 5.0f);
    ASSERT_EQ(Debug::messages().size(), 1u);
    EXPECT_EQ(Debug::messages()[0].message, c.shown);
    EXPECT_EQ(Debug::messages()[0].duration, 5.0f);
  }
  Debug::ResetLists();
  Make();
  Debug::Log("");
  Frame();
  EXPECT_NE(Find(Texts(), "..."), nullptr) << "an empty message shows dots";
}

// The priority picks the colour of the message part alone; the prefix in brackets keeps its own
// colour in every case.
TEST_F(DebugTest, OutColoursItsLineByPriority) {
  struct Case {
    Debug::MessagePriority priority;
    const char* colour;
  };
  const Case cases[] = {{Debug::MessagePriority::Information, "FFFFFFFF"},
                        {Debug::MessagePriority::Low, "FFEB04FF"},
                        {Debug::MessagePriority::Medium, "00FF00FF"},
                        {Debug::MessagePriority::High, "FF0000FF"}};
  Debug* d = Make();
  for (const Case& c : cases) {
    Debug::ResetLists();
    Debug::Out(d, "hot", c.priority);
    ASSERT_EQ(Debug::messages().size(), 1u);
    EXPECT_EQ(
        Debug::messages()[0].message,
        std::string("<color='#00FFFFFF'>[Debug]: </color><color='#") + c.colour + "'>hot</color>");
  }
  Debug::ResetLists();
  // This switch is static and would carry over into later tests, so it is set back to true below.
  Debug::_logOnPrint = false;
  Debug::Out(d, "quiet", Debug::MessagePriority::High);
  EXPECT_TRUE(Debug::messages().empty());
  Debug::_logOnPrint = true;
  // The on-screen line shows the text without its tags.
  Debug::Out(d, "hot", Debug::MessagePriority::High);
  Frame();
  // The tags cut the line into runs, each drawn as a text of its own, so prefix and message are
  // looked up separately.
  EXPECT_NE(Find(Texts(), "[Debug]: "), nullptr);
  EXPECT_NE(Find(Texts(), "hot"), nullptr);
}

// Despite the name, the text runs red, green, blue, alpha: opaque red gives FF0000FF. A half is
// 127.5 of 255 and is cut down to 7F, and parts outside 0 to 1 are clamped, so 2 gives FF and -1
// gives 00.
TEST_F(DebugTest, ArgbTextOfColours) {
  EXPECT_EQ(game::ExtensionMethods::ToArgbString({0, 0.5f, 1, 1}), "007FFFFF");
  EXPECT_EQ(game::ExtensionMethods::ToArgbString({1, 0, 0, 1}), "FF0000FF");
  EXPECT_EQ(game::ExtensionMethods::ToArgbString({2, -1, 0, 0}), "FF000000");
}

// The held message lasts half a second, yet it is still in the list after a full second of frames:
// in this mode messages are neither drawn nor aged. The frame rate is still measured and drawn
// beside the stamp.
TEST_F(DebugTest, BuildTextOnlyStopsTheMessagesButKeepsTheStamp) {
  Debug* d = Make();
  d->SetBuildTextOnly(true);
  Debug::Log("held", 0.5f);
  Debug::ShowValue("Current Chamber", "3");
  for (int i = 0; i < 60; ++i) Frame();
  ASSERT_EQ(Debug::messages().size(), 1u) << "messages do not age";
  std::vector<Drawn> texts = Texts();
  EXPECT_EQ(Find(texts, "held"), nullptr);
  EXPECT_EQ(Find(texts, "Current Chamber 3"), nullptr);
  EXPECT_NE(Find(texts, "PRE-ALPHA BUILD"), nullptr);
  EXPECT_NE(Find(texts, "[ 60 ]"), nullptr);
}

TEST_F(DebugTest, TheFrameRateAndItsColour) {
  struct Case {
    float dt;
    int fps;
  };
  const Case cases[] = {{1.0f / 60.0f, 60}, {1.0f / 40.0f, 40}, {1.0f / 25.0f, 25}};
  for (const Case& c : cases) {
    // Each case measures from a new overlay, so no reading carries over from the last one. The
    // SetUp after the loop has no TearDown of its own because the test framework runs the closing
    // one.
    SetUp();
    Debug* d = Make();
    for (int i = 0; i < 30; ++i) Frame(c.dt);
    EXPECT_EQ(d->frameRate(), c.fps);
    EXPECT_NE(Find(Texts(), "[ " + std::to_string(c.fps) + " ]"), nullptr);
    TearDown();
  }
  SetUp();
  Debug* d = Make();
  const auto& o = d->outputSettings();
  EXPECT_EQ(d->FramerateColor(60), o.idealFramerateTextColor);
  EXPECT_EQ(d->FramerateColor(40), o.mediumFramerateTextColor);
  EXPECT_EQ(d->FramerateColor(25), o.lowFramerateTextColor);
  // The authored alpha replaces the colours' own (0.6 by default).
  EXPECT_FLOAT_EQ(o.idealFramerateTextColor.a, 0.6f);
  // Paused: no frame time to measure with, the reading holds.
  for (int i = 0; i < 30; ++i) Frame();
  // These frames last a twentieth of a second and would read as 20 if real time were measured; the
  // reading stays at 60 because game time stands still.
  engine::Time::SetTimeScale(0);
  for (int i = 0; i < 30; ++i) Frame(1.0f / 20.0f);
  EXPECT_EQ(d->frameRate(), 60);
  engine::Time::SetTimeScale(1);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(d->frameRate(), 60);
}

TEST_F(DebugTest, TheToggleKeyShowsAndHidesItAndHiddenItDrawsNothing) {
  Debug* d = Make();
  d->SetVisible(false);
  Frame();
  EXPECT_TRUE(Texts().empty());
  engine::Input::FrameState s;
  // Reporting the key as held, after a frame in which it was not, is enough to flip the overlay.
  s.keysHeld = {"F3"};
  engine::Input::SetFrameState(s);
  Frame();
  EXPECT_TRUE(d->visible());
  EXPECT_NE(Find(Texts(), "PRE-ALPHA BUILD"), nullptr);
}

// Repeated calls with the same label or name update the entry instead of adding one, for buttons
// and labels alike.
TEST_F(DebugTest, ButtonsLabelsAndMarkers) {
  Make();
  int first = 0, second = 0;
  Debug::ShowButton("Go", [&] { ++first; });
  Debug::ShowButton("Go", [&] { ++second; });
  ASSERT_EQ(Debug::buttons().size(), 2u) << "the overlay's own reload button and Go";
  // Index 0 is the overlay's own button. Go kept its place but took the second action, so only the
  // second counter moves.
  Debug::buttons()[1].action();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  engine::GameObject* thing = scene->CreateGameObject("Thing");
  auto* source = thing->AddComponent<Debug>();  // any component will do as a source
  Debug::ShowLabel(source, "speed", "3");
  Debug::ShowLabel(source, "speed", "4");
  Debug::ShowLabel(source, "state", "idle");
  // Three calls end up as one group holding one label with two values: speed, overwritten with 4,
  // and state.
  ASSERT_EQ(Debug::handleLabelGroups().size(), 1u);
  ASSERT_EQ(Debug::handleLabelGroups()[0].handleLabels.size(), 1u);
  const auto& values = Debug::handleLabelGroups()[0].handleLabels[0].values;
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].text, "4");
  engine::Object::DestroyImmediate(thing);
  Frame();
  EXPECT_TRUE(Debug::handleLabelGroups().empty()) << "a destroyed object's labels go";

  Debug::ShowTimedLineGizmo({0, 0, 0}, {1, 1, 0}, engine::Color::red(), 0.5f);
  Debug::ShowTimedSphereGizmo({0, 0, 0}, 2, engine::Color::green(), 2.0f);
  // Forty frames are about 0.67 seconds: past the line's half second, well short of the sphere's
  // two.
  for (int i = 0; i < 40; ++i) Frame();
  ASSERT_EQ(Debug::timedGizmos().size(), 1u);
  EXPECT_EQ(Debug::timedGizmos()[0].shape, Debug::TimedGizmo::Shape::sphere);
  Debug::singleton()->SetEnabled(false);
  EXPECT_TRUE(Debug::timedGizmos().empty()) << "disabling the overlay clears the markers";
}

}  // namespace
