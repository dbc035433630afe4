/*
 * Drives Submergable components by calling Submerge directly in the water scene, then reads back
 * the rigid body's values, the bubble emitters and the objects spawned under Effects. The fixture
 * keeps pointers to two bodies, one with a rigid body and one without, and finds them anew on
 * every scene load. The last test reads the tuning of Surface components from the same scene.
 */
#include <string>
#include <vector>

#include "SurfacesTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "game/bipeds/Submergable.h"
#include "game/bipeds/Surface.h"

using engine::Vector2;
using engine::Vector3;
using game::Submergable;

namespace {

class SubmergableTest : public surfacestest::SurfacesTest {
 protected:
  // Also called by hand to start a case afresh. Load drops the old world, so the three pointers
  // must be fetched again after it.
  void SetUp() override {
    Load("water");
    Frames(1);
    floater = Get<Submergable>("Floater");
    plank = Get<Submergable>("Plank");
    body = Get<engine::Rigidbody2D>("Floater");
  }
  /// Names of the splashes made so far.
  std::vector<std::string> Splashes() {
    std::vector<std::string> out;
    for (engine::Transform* c : scene->Find("Effects")->transform()->children())
      out.push_back(c->gameObject()->name());
    return out;
  }
  // Takes the last child of Effects as the newest splash. With no splash it returns a default
  // vector, so callers first assert that one exists.
  Vector3 LastSplashAt() {
    auto& kids = scene->Find("Effects")->transform()->children();
    return kids.empty() ? Vector3{} : kids.back()->position();
  }
  Submergable* floater = nullptr;
  Submergable* plank = nullptr;
  engine::Rigidbody2D* body = nullptr;
};

TEST_F(SubmergableTest, EntryAndExitSetTheBodysPhysics) {
  body->SetVelocity({4, 0});
  floater->Submerge(true);
  EXPECT_TRUE(floater->Submerged());
  EXPECT_EQ(body->velocity(), Vector2(2, 0));
  EXPECT_EQ(body->drag(), 3.0f);
  EXPECT_EQ(body->angularDrag(), 4.0f);
  EXPECT_EQ(body->gravityScale(), 0.25f);
  auto* bubbles = Get<engine::ParticleSystem>("Floater/Bubbles");
  EXPECT_TRUE(bubbles->emissionEnabled());
  // Emitted by hand so that live particles exist without running a frame; the zero count after the
  // exit then shows clearing, not just emission being switched off.
  bubbles->Emit(5);
  ASSERT_EQ(bubbles->particleCount(), 5);

  floater->Submerge(false);
  EXPECT_FALSE(floater->Submerged());
  EXPECT_EQ(body->velocity(), Vector2(2, 0)) << "no scaling on exit";
  EXPECT_EQ(body->drag(), 0.0f);
  EXPECT_EQ(body->angularDrag(), 0.05f);
  EXPECT_EQ(body->gravityScale(), 1.0f);
  EXPECT_FALSE(bubbles->emissionEnabled());
  EXPECT_EQ(bubbles->particleCount(), 0) << "live particles go at once on exit";
}

TEST_F(SubmergableTest, SplashIsPlacedAheadAlongTheMotionAndTurnedLikeTheBody) {
  body->SetVelocity({0, -4});
  floater->Submerge(true);
  ASSERT_EQ(Splashes(), std::vector<std::string>{"Splash(Clone)"});
  Vector3 at = LastSplashAt();
  EXPECT_NEAR(at.x, 2.0f, 1e-5f);
  EXPECT_NEAR(at.y, 2.5f, 1e-5f);  // half a unit ahead, downward
  auto& kids = scene->Find("Effects")->transform()->children();
  // This is the body's own turn, not the heading: straight down would be -90 or 270 degrees.
  EXPECT_NEAR(kids.back()->eulerAngles().z, 90.0f, 1e-3f);
}

TEST_F(SubmergableTest, SplashesAreThrottledAndNeedSpeed) {
  struct Case {
    const char* what;
    float entrySpeed, exitSpeed, secondsBetween;
    std::vector<std::string> expected;
  };
  // A slow entry makes no splash yet still starts the throttle, so an exit at speed 4 is silent
  // 0.2 s later but splashes after 0.6 s. The speed must exceed 1; equalling it is not enough.
  const Case cases[] = {
      {"in and out quickly: only the entry", 4, 4, 0.2f, {"Splash(Clone)"}},
      {"in and out slowly apart: both", 4, 4, 0.6f, {"Splash(Clone)", "ExitSplash(Clone)"}},
      {"a slow entry spends the throttle", 0.5f, 4, 0.2f, {}},
      {"a slow entry, a fast exit later", 0.5f, 4, 0.6f, {"ExitSplash(Clone)"}},
      {"exactly the minimum speed is slow", 1, 1, 0.6f, {}},
  };
  for (const Case& c : cases) {
    // Each case needs an empty Effects object and a throttle no earlier case has spent.
    SetUp();
    // The splash is judged by the speed after halving: an entry speed of 4 is set as 8 here.
    body->SetVelocity({0, c.entrySpeed / 0.5f});  // halved on entry
    floater->Submerge(true);
    // The cast truncates, so adding 0.5 rounds to the nearest whole step.
    Frames(static_cast<int>(c.secondsBetween / engine::Time::fixedDeltaTime() + 0.5f));
    // Set again because the frames in between may have changed it; exit does not scale it.
    body->SetVelocity({0, c.exitSpeed});
    floater->Submerge(false);
    EXPECT_EQ(Splashes(), c.expected) << c.what;
  }
}

TEST_F(SubmergableTest, ABodyWithoutARigidBodySplashesAtItsOwnPosition) {
  plank->Submerge(true);
  EXPECT_TRUE(Get<engine::ParticleSystem>("Plank/Bubbles")->emissionEnabled());
  ASSERT_EQ(Splashes().size(), 1u) << "no speed needed without a rigid body";
  Vector3 at = LastSplashAt();
  EXPECT_NEAR(at.x, -4.0f, 1e-5f);
  EXPECT_NEAR(at.y, 1.0f, 1e-5f);
  plank->Submerge(false);  // no exit template: nothing, and no error
  EXPECT_EQ(Splashes().size(), 1u);
  EXPECT_FALSE(Get<engine::ParticleSystem>("Plank/Bubbles")->emissionEnabled());
}

// Being submerged is a flag, not a count: two entries need only one exit to clear it.
TEST_F(SubmergableTest, LeavingOneOfTwoWatersCountsAsOut) {
  floater->Submerge(true);
  floater->Submerge(true);
  floater->Submerge(false);
  EXPECT_FALSE(floater->Submerged());
}

TEST_F(SubmergableTest, SurfacesReadTheirTuning) {
  struct Case {
    const char* path;
    bool kills, bounces;
    float bounciness;
  };
  const Case cases[] = {
      {"Killer", true, false, 0.0f}, {"Spring", false, true, 12.5f}, {"Plain", false, false, 0.0f}};
  for (const Case& c : cases) {
    auto* s = Get<game::Surface>(c.path);
    // Get gives null for a missing object as well as a missing component, so stop before
    // dereferencing.
    ASSERT_NE(s, nullptr) << c.path;
    EXPECT_EQ(s->KillImpactor(), c.kills) << c.path;
    EXPECT_EQ(s->HasBounce(), c.bounces) << c.path;
    EXPECT_EQ(s->Bounciness(), c.bounciness) << c.path;
  }
}

}  // namespace
