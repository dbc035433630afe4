/*
 * Tests the two parts of frame animation: PickState, which turns a biped's motion into a state
 * name, and SpriteFrames, which loads the frames of each state from a file and picks one by
 * position. PickState takes plain values and needs no set-up. The SpriteFrames tests share a
 * fixture that clears the asset cache and sets the data path, because assets are found by relative
 * path and one test changes that path. Between them they cover good files, bad files and the real
 * costumes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrames.h"
#include "game/bipeds/BipedAnimator.h"

using engine::AssetDatabase;
using engine::SpriteFrames;
using game::BipedAnimator;

namespace {

// The cache is cleared on both sides of a test, so an asset loaded under one data path cannot
// answer for the same relative path under another.
class SpriteFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AssetDatabase::Clear();
    engine::Application::SetDataPath(std::string(QT_TEST_FIXTURES) + "/render");
  }
  void TearDown() override {
    AssetDatabase::Clear();
    engine::Application::SetDataPath("");
  }
};

}  // namespace

TEST(BipedAnimatorTest, PicksTheStateFromGroundingSpeedAndDizziness) {
  // The last two arguments of PickState are the limits tried here. A sideways speed of 0.4 already
  // walks while 0.39 idles, and the sign does not matter. In the air, an upward speed of exactly
  // 0.5 still counts as falling. Dizziness wins over both ground and air.
  struct {
    bool grounded;
    engine::Vector2 v;
    bool dizzy;
    const char* state;
  } cases[] = {
      {true, {0, 0}, false, "idle"},    {true, {0.39f, 0}, false, "idle"},
      {true, {0.4f, 0}, false, "walk"}, {true, {-5.5f, 0}, false, "walk"},
      {false, {0, 8}, false, "jump"},   {false, {3, 0.5f}, false, "fall"},
      {false, {0, -10}, false, "fall"}, {true, {5, 0}, true, "dizzy"},
      {false, {0, 9}, true, "dizzy"},
  };
  for (auto& c : cases)
    EXPECT_STREQ(BipedAnimator::PickState(c.grounded, c.v, c.dizzy, 0.4f, 0.5f), c.state)
        << c.grounded << " " << c.v.x << "," << c.v.y << " " << c.dizzy;
}

TEST_F(SpriteFramesTest, LoadsStatesAndWrapsFrames) {
  auto set = AssetDatabase::Load<SpriteFrames>("frames/good.json");
  ASSERT_TRUE(set->sprite());
  EXPECT_EQ(set->sprite(), AssetDatabase::Load<engine::Sprite>("art/white.png"))
      << "the still sprite is the cached one a renderer would hold";
  ASSERT_TRUE(set->Find("walk"));
  EXPECT_EQ(set->Find("jump"), nullptr);
  // A reference into the loaded set, which "set" keeps alive to the end of the test.
  const auto& walk = *set->Find("walk");
  EXPECT_FLOAT_EQ(walk.framesPerUnit, 3);
  // The results fit a position counted in frames, rounded down and wrapped. With white and pivot
  // taking turns, 0.9 is frame 0, 4.5 is frame 4 and white again, and -0.5 is frame -1, which
  // wraps round to pivot.
  EXPECT_EQ(SpriteFrames::FrameAt(walk, 0.9f)->name(), "art/white.png");
  EXPECT_EQ(SpriteFrames::FrameAt(walk, 1.0f)->name(), "art/pivot.png");
  EXPECT_EQ(SpriteFrames::FrameAt(walk, 4.5f)->name(), "art/white.png");
  EXPECT_EQ(SpriteFrames::FrameAt(walk, -0.5f)->name(), "art/pivot.png");
}

TEST_F(SpriteFramesTest, BadFilesFailNamingTheFileAndField) {
  struct {
    const char* file;
    const char* says;
  } cases[] = {
      {"frames/missing_frame.json", "states.idle.frames"},
      {"frames/unknown_field.json", "states.idle.speed: unknown field"},
      {"frames/no_sprite.json", "sprite: missing"},
      {"frames/no_frames.json", "states.idle.frames"},
      {"frames/negative_rate.json", "states.idle.fps: must be 0 or above"},
      {"frames/nowhere.json", "frames/nowhere.json"},
  };
  // Each load must throw an AssetError whose message holds both the file and the faulty field. For
  // the file that does not exist there is no field, so its path is looked for twice.
  for (auto& c : cases) {
    try {
      AssetDatabase::Load<SpriteFrames>(c.file);
      // Reached only if the load did not throw. It records the failure and lets the remaining
      // cases run.
      ADD_FAILURE() << c.file << " loaded";
    } catch (const engine::AssetError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.file), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

TEST_F(SpriteFramesTest, EveryCostumeAnimatesItsOwnSprite) {
  // Replaces the fixture's path before anything is loaded. TearDown sets it back.
  engine::Application::SetDataPath(QT_ASSETS_DIR);
  for (const char* costume : {"classic", "crimson", "azure", "ghost", "gold", "jade"}) {
    std::string dir = std::string("art/ninja/") + costume;
    auto set = AssetDatabase::Load<SpriteFrames>(dir + "/frames.json");
    EXPECT_EQ(set->sprite()->name(), std::string("art/ninja/ninja_") + costume + ".png");
    for (const char* state : {"idle", "walk", "jump", "fall", "dizzy"}) {
      const auto* a = set->Find(state);
      ASSERT_TRUE(a) << costume << " " << state;
      for (const auto& f : a->frames) {
        // The frame's name must begin with the costume's own folder, so one costume cannot show
        // the frames of another.
        EXPECT_EQ(f->name().rfind(dir + "/", 0), 0u) << f->name();
        EXPECT_EQ(f->rect().size(), set->sprite()->rect().size()) << "frames swap in place";
        // A frame with another pivot would shift the picture each time it is shown.
        EXPECT_EQ(f->pivot(), set->sprite()->pivot());
      }
    }
  }
}
