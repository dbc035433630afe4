/*
 * Checks a beam that is on or off with the world's orientation, stretches between two anchors and
 * kills bipeds on contact. `PlaceBeam` puts the gate into the scene and returns the component on
 * its child, and the tests then turn the world, move the anchors or send bodies into the beam.
 * Frames matter for the start steps and for physics, while turning and `Orient` take effect at
 * once and are checked without one.
 */
#include <cmath>

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/world/Beam.h"
#include "tests/game/world/HazardTestSupport.h"

using game::AxisDirection;
using game::Beam;
using hazardtest::Vector2;
using hazardtest::Vector3;

namespace {

class BeamTest : public hazardtest::HazardTest {
 protected:
  // `Place` returns the gate's root, while the `Beam` component sits on the child named "Beam". It
  // is that child which is switched on and off, not the gate.
  Beam* PlaceBeam(Vector3 at = {0, 0, 0}) {
    engine::GameObject* gate = Place("beam", at);
    return gate->transform()->Find("Beam")->gameObject()->GetComponent<Beam>();
  }
};

TEST_F(BeamTest, EachDirectionIsOnAlongItsOwnAxisOnly) {
  // 45 and 360 never occur; the comparisons are exact, so they switch every beam off.
  struct Case {
    float worldAngle;
    bool vertical, horizontal;
  };
  const Case cases[] = {{0, true, false},    {90, false, true},   {-90, false, true},
                        {180, true, false},  {-180, true, false}, {270, false, true},
                        {-270, false, true}, {45, false, false},  {360, false, false}};
  Beam* beam = PlaceBeam();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.worldAngle);
    EXPECT_EQ(Beam::IsOnAt(AxisDirection::Vertical, c.worldAngle), c.vertical);
    EXPECT_EQ(Beam::IsOnAt(AxisDirection::Horizontal, c.worldAngle), c.horizontal);
    // Raises the event directly with the angle, without turning the world. The placed beam is a
    // vertical one, so its state is compared with the `vertical` column.
    sandbox->OnWorldAngleChanged.Invoke(c.worldAngle);
    EXPECT_EQ(beam->gameObject()->activeSelf(), c.vertical);
  }
}

TEST_F(BeamTest, AnOffBeamStillListensAndTurnsBackOn) {
  Beam* beam = PlaceBeam();
  Frames(2);  // the sandbox manager's start step tells the angle 0
  EXPECT_TRUE(beam->gameObject()->activeSelf());
  // One step is a quarter turn: the first leads to 90 and switches the vertical beam off, the
  // second to 180 and switches it on. The beam has to keep its listener while inactive, or it
  // could never come back.
  sandbox->RotateWorld(1);
  EXPECT_FALSE(beam->gameObject()->activeSelf());
  sandbox->RotateWorld(1);
  EXPECT_TRUE(beam->gameObject()->activeSelf());
}

TEST_F(BeamTest, ABeamMadeAfterAWorldTurnTakesThePresentOrientation) {
  Frames(2);
  sandbox->RotateWorld(-1);  // -90: Vertical beams are off
  Beam* beam = PlaceBeam();
  // No frame has run since the beam was placed, so it has to read the present angle when it is
  // created and not wait for the next turn.
  EXPECT_FALSE(beam->gameObject()->activeSelf());
  sandbox->RotateWorld(-1);  // -180
  EXPECT_TRUE(beam->gameObject()->activeSelf());
}

// The beam's up axis points from b to a. For b - a = (3, 4) that is (-0.6, -0.8), which is a roll
// of 143.13 degrees. The distance goes into the y scale, while the x scale keeps the beam's
// weight.
TEST_F(BeamTest, OrientLaysTheBeamBetweenItsAnchors) {
  struct Case {
    const char* what;
    Vector2 a, b;
    float rotationDeg, length;
  };
  const Case cases[] = {
      {"b - a = (3, 4)", {1, 1}, {4, 5}, 143.13f, 5}, {"straight up", {0, -3}, {0, 3}, 180, 6},
      {"straight down", {0, 3}, {0, -3}, 0, 6},       {"to the right", {-2, 0}, {2, 0}, 90, 4},
      {"anchors on one point", {2, 2}, {2, 2}, 0, 0},
  };
  Beam* beam = PlaceBeam();
  engine::Transform* a = beam->AnchorA();
  engine::Transform* b = beam->AnchorB();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a->SetPosition({c.a.x, c.a.y, 0});
    b->SetPosition({c.b.x, c.b.y, 0});
    beam->Orient();
    const engine::Transform* t = beam->transform();
    // The remainder folds the difference into -180 to 180, so that 180 and -180 count as the same
    // roll.
    EXPECT_NEAR(std::remainder(t->rotation().RollDegrees() - c.rotationDeg, 360.0f), 0, 0.01f);
    EXPECT_NEAR(t->localScale().y, c.length, 1e-4f);
    EXPECT_NEAR(t->localScale().x, beam->Weight(), 1e-6f);
    Vector2 mid = (c.a + c.b) * 0.5f;
    EXPECT_NEAR((t->position().xy() - mid).Magnitude(), 0, 1e-4f);
    // Anchors on one point give no direction to compare, so only the roll of 0, the zero length
    // and the position are checked for them.
    if (c.length > 0) {
      // Each anchor faces away from the beam; the beam's drawing spans its length.
      Vector2 away = (c.a - c.b).Normalized();
      EXPECT_NEAR(Vector2::Dot(a->up().xy(), away), 1, 1e-4f);
      EXPECT_NEAR(Vector2::Dot(b->up().xy(), away), -1, 1e-4f);
      EXPECT_NEAR(Vector2::Dot(t->up().xy(), away), 1, 1e-4f);
    }
  }
}

TEST_F(BeamTest, OrientWithoutAnAnchorLeavesTheBeamAlone) {
  Beam* beam = PlaceBeam();
  // The anchor is detached before it is destroyed, and the next line still gets it from `AnchorB`,
  // so that call must not depend on the parent.
  beam->AnchorB()->gameObject()->transform()->SetParent(nullptr);
  engine::Object::DestroyImmediate(beam->AnchorB()->gameObject());
  const Vector3 before = beam->transform()->localScale();
  beam->Orient();
  EXPECT_EQ(beam->transform()->localScale(), before);
}

TEST_F(BeamTest, ABipedEnteringTheBeamDiesOnlyAfterItsSecondChance) {
  PlaceBeam({3, 0, 0});
  Frames(2);
  // A ninja dropped onto the beam: its first fatal event opens the continue menu and pauses.
  game::Biped* biped = SpawnWithPlayer({3, 4, 0});
  ASSERT_NE(biped, nullptr);
  // Waits for the pause instead of a fixed time, as the fall decides when the beam is touched. The
  // limit of 180 frames keeps a missed hit from looping forever.
  for (int i = 0; i < 180 && engine::Time::timeScale() != 0.0f; ++i) Frame();
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  // The first fatal contact only marks the biped and stops the time scale; `Dead` stays false
  // until the second.
  EXPECT_TRUE(biped->IsDeadFirstTime());
  EXPECT_FALSE(biped->Dead());
  Frames(60);  // the moment of the death, then the menu
  EXPECT_TRUE(player->MenuUi()->activeSelf());

  // Revived: the grace runs out, and the next entry into the beam is fatal.
  player->revivePlayer();
  // Moved well clear of the beam before the wait, so that no contact happens while the grace runs
  // out. Both assertions then confirm the starting point for the second entry.
  biped->transform()->SetPosition({-6, 0, 0});
  Frames(4 * 60);
  ASSERT_TRUE(biped->IsResumeFinished());
  ASSERT_FALSE(biped->Dead());
  biped->transform()->SetPosition({3, 0.5f, 0});
  Frames(3);
  EXPECT_TRUE(biped->Dead());
}

TEST_F(BeamTest, OnlyBipedsAreKilled) {
  PlaceBeam({3, 0, 0});
  Frames(2);
  // A crate of another layer falls through the beam untouched.
  engine::GameObject* crate = scene->CreateGameObject("Crate");
  crate->transform()->SetPosition({3, 3, 0});
  // The body makes the crate fall and the collider lets it touch the beam, so surviving is not
  // just a matter of having missed it.
  crate->AddComponent<engine::Rigidbody2D>();
  crate->AddComponent<engine::BoxCollider2D>();
  Frames(60);
  EXPECT_LT(crate->transform()->position().y, 1.0f) << "it fell into the beam";
  EXPECT_TRUE(crate->activeSelf());
  // A time scale still at 1 shows that the crate did not set off the pause that a biped's death
  // brings.
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
