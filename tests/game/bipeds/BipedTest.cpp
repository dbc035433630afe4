/*
 * Drives bipeds step by step and compares grounding, speed, jumping, size and effects with the
 * numbers of the template. A test makes a biped, hands it contacts, calls its update methods
 * itself and reads the result, so time and physics steps advance when the test says so. Many
 * bipeds are placed at height 3, which puts a contact at 2.5 half a unit below the centre. The
 * table tests destroy their biped after each case, so that one case does not reach into the next.
 * The ground and machine objects are shared by the cases of a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Rigidbody2D.h"
#include "game/bipeds/Submergable.h"
#include "game/bipeds/Surface.h"
#include "game/world/AudioEffect.h"
#include "game/world/Livable.h"
#include "tests/game/gameplay/FlockTestSupport.h"

using engine::Vector2;
using engine::Vector3;
using game::Biped;
using game::PickupType;

namespace {

class BipedTest : public flocktest::FlockTest {
 protected:
  void SetUp() override {
    FlockTest::SetUp();
    // The fixture scene is loaded before the objects below are created in it.
    LoadFixtureScene();
    ground = scene->CreateGameObject("Ground");
    machine = scene->CreateGameObject("Machine");
    machine->SetLayer(game::Globals::MACHINE_LAYER);
  }

  // Adds the surface to the shared machine object. Callers in a loop destroy it after use, or the
  // next case would find two surfaces on one machine.
  game::Surface* MakeSurface(bool kill, float bounciness) {
    auto* s = machine->AddComponent<game::Surface>();
    Author(s, std::string("{\"_killImpactor\":") + (kill ? "true" : "false") +
                  ",\"_bounciness\":" + std::to_string(bounciness) + "}");
    return s;
  }

  /// Clears the spawn hop, so the biped's own vertical state starts from rest.
  static void Settle(Biped* b) {
    b->UpdateVerticalVelocity();
    b->UpdateGrounding();
  }

  engine::GameObject* ground = nullptr;
  engine::GameObject* machine = nullptr;
};

TEST_F(BipedTest, GroundsOnContactsBelowItsCentreWithinTheGroundAngle) {
  // The template's ground angle is 50 degrees; the centre is at the biped's position.
  const float maxAngle = 50.0f;
  struct Case {
    const char* what;
    Vector2 pointOffset;
    float normalAngleDeg;  // from the biped's up, counter-clockwise
    bool grounded;
  };
  // Grounding needs both a point below the centre and a normal within the angle. The first three
  // cases vary the angle around the limit, 50.5 degrees being too much. The last two keep a
  // perfect normal and raise the point, and height equal to the centre is already too high.
  const Case cases[] = {
      {"flat floor under the feet", {0, -0.5f}, 0, true},
      {"slope inside the angle", {0.1f, -0.5f}, 30, true},
      {"slope just past the angle", {0.1f, -0.5f}, maxAngle + 0.5f, false},
      {"wall at the side", {0.3f, -0.2f}, 90, false},
      {"point at the centre's height", {0.3f, 0.0f}, 0, false},
      {"point above the centre (ceiling)", {0, 0.5f}, 0, false},
  };
  for (const Case& c : cases) {
    Biped* b = MakeBiped({0, 3, 0});
    float a = c.normalAngleDeg * engine::Mathf::Deg2Rad;
    // Turns the up vector counter-clockwise by the angle: 0 degrees gives (0, 1) and 90 degrees
    // gives (-1, 0).
    Vector2 normal{-std::sin(a), std::cos(a)};
    GroundWith(b, {Contact(ground, Vector2{0, 3} + c.pointOffset, normal)});
    EXPECT_EQ(b->Grounded(), c.grounded) << c.what;
    engine::Object::DestroyImmediate(b->gameObject());
  }
}

TEST_F(BipedTest, ANormalExactlyAtTheGroundAngleGrounds) {
  Biped* b = MakeBiped({0, 3, 0});
  // A vector of length 1, about 36.87 degrees from straight up.
  Vector2 normal = Vector2{0.6f, 0.8f};
  // The limit is the angle as the biped itself measures it, so "exactly" is exact.
  float exact = Vector2::Angle({0, 1}, normal);
  // Six decimals are enough here. Floats near 36.87 lie about 0.000004 apart, so the rounded text
  // reads back as the same float.
  Author(b, "{\"_maxGroundAngle\":" + std::to_string(exact) + "}");
  ASSERT_EQ(Vector2::Angle({0, 1}, normal), exact);
  GroundWith(b, {Contact(ground, {0, 2.5f}, normal)});
  EXPECT_TRUE(b->Grounded());
}

TEST_F(BipedTest, WithoutContactsItFallsAtTheConstantSpeedScaledInWater) {
  struct Case {
    bool submerged;
    float expectedFall;  // gravity 10 times the movement scale of the template
  };
  // In water the fall is scaled to -10 times 0.55, which is -5.5.
  for (const Case& c : {Case{false, -10.0f}, Case{true, -10.0f * 0.55f}}) {
    Biped* b = MakeBiped({0, 3, 0});
    if (c.submerged) b->GetComponent<game::Submergable>()->Submerge(true);
    // Let the spawn hop run out (0.7 s of decay at twice the gravity), then one more step.
    for (int i = 0; i < 60; ++i) {
      // Sets the time step that the following update uses.
      engine::Time::BeginFrame(FRAME);
      b->UpdateVerticalVelocity();
    }
    EXPECT_FALSE(b->Grounded());
    EXPECT_FLOAT_EQ(b->JumpVelocity(), 0.0f);
    EXPECT_NEAR(b->RelativeVelocity().y, c.expectedFall, 1e-4f) << c.submerged;
    engine::Object::DestroyImmediate(b->gameObject());
  }
}

TEST_F(BipedTest, MoveSpeedFollowsGroundNitroAndWaterAndFacesTheWay) {
  struct Case {
    bool grounded, nitro, submerged;
    float direction;
    float expectedX;
    float expectedScaleX;
  };
  // Template: ground 5.5, air 4.5, nitro +3.5, water scale 0.55.
  const Case cases[] = {
      {true, false, false, 1.0f, 5.5f, 1.0f},
      {false, false, false, 1.0f, 4.5f, 1.0f},
      {true, true, false, -1.0f, -9.0f, -1.0f},
      {false, false, true, 0.5f, 4.5f * 0.55f * 0.5f, 1.0f},
      {true, false, false, 0.0f, 0.0f, 1.0f},  // zero stops at once and keeps the facing
  };
  for (const Case& c : cases) {
    Biped* b = MakeBiped({0, 3, 0});
    // Grounding, nitro and water are settled before Move, which works out the speed from them at
    // the time of the call.
    if (c.grounded) GroundWith(b, {Contact(ground, {0, 2.5f}, {0, 1})});
    ASSERT_EQ(b->Grounded(), c.grounded);
    if (c.nitro) b->Powerup(PickupType::Nitro);
    if (c.submerged) b->GetComponent<game::Submergable>()->Submerge(true);
    b->Move(c.direction);
    EXPECT_NEAR(b->RelativeVelocity().x, c.expectedX, 1e-4f);
    EXPECT_EQ(b->transform()->localScale().x, c.expectedScaleX);
    engine::Object::DestroyImmediate(b->gameObject());
  }
}

TEST_F(BipedTest, SubmergedVerticalUpdateScalesTheWalkingSpeedAgain) {
  Biped* b = MakeBiped({0, 3, 0});
  b->GetComponent<game::Submergable>()->Submerge(true);
  b->Move(1.0f);
  // The biped is airborne, so this is already 4.5 * 0.55 = 2.475. The vertical update multiplies
  // by 0.55 once more, giving about 1.361.
  float afterMove = b->RelativeVelocity().x;
  engine::Time::BeginFrame(FRAME);
  b->UpdateVerticalVelocity();
  EXPECT_NEAR(b->RelativeVelocity().x, afterMove * 0.55f, 1e-4f);
}

TEST_F(BipedTest, JumpNeedsGroundOrWaterAndLosesToAStrongerBounce) {
  struct Case {
    const char* what;
    bool grounded, submerged;
    float bounce;  // bounciness of the machine it lands on; 0 = plain floor
    bool jumps;
  };
  // Template jump range [9.5, 10.5], gravity 10.
  const Case cases[] = {
      {"airborne", false, false, 0, false},
      {"on the floor", true, false, 0, true},
      {"swimming", false, true, 0, true},
      {"bounce weaker than any draw", true, false, 9.0f, true},
      {"bounce stronger than any draw", true, false, 11.0f, false},
  };
  for (const Case& c : cases) {
    Biped* b = MakeBiped({0, 3, 0});
    Settle(b);
    if (c.grounded) {
      if (c.bounce > 0) {
        game::Surface* s = MakeSurface(false, c.bounce);
        GroundWith(b, {Contact(machine, {0, 2.5f}, {0, 1})});
        EXPECT_FLOAT_EQ(b->BounceVelocity(), c.bounce) << c.what;
        // The biped took over the bounce when it was grounded, so the surface may go before the
        // jump. The machine is then free for the next case.
        engine::Object::DestroyImmediate(s);
      } else {
        GroundWith(b, {Contact(ground, {0, 2.5f}, {0, 1})});
      }
    }
    if (c.submerged) b->GetComponent<game::Submergable>()->Submerge(true);
    // Taken just before Jump, because a refused jump must leave the value as it was, whatever it
    // was.
    float before = b->JumpVelocity();
    b->Jump();
    if (c.jumps) {
      // The stored jump velocity includes the 10 that gravity takes off again, so a draw of 9.5 to
      // 10.5 is seen here as 19.5 to 20.5.
      EXPECT_GE(b->JumpVelocity(), 9.5f + 10.0f) << c.what;
      EXPECT_LE(b->JumpVelocity(), 10.5f + 10.0f) << c.what;
    } else {
      EXPECT_EQ(b->JumpVelocity(), before) << c.what;
    }
    engine::Object::DestroyImmediate(b->gameObject());
  }
}

TEST_F(BipedTest, AJumpRisesAtItsDrawnSpeedAndDecaysAtTwiceTheGravity) {
  Biped* b = MakeBiped({0, 3, 0});
  Settle(b);
  GroundWith(b, {Contact(ground, {0, 2.5f}, {0, 1})});
  b->Jump();
  // Takes out the gravity part to get the drawn speed. For a draw of 10 the stored value is 20.
  // After 0.1 s it has lost 2 * 10 * 0.1 = 2, and with gravity taken off the biped rises at 8.
  float r = b->JumpVelocity() - 10.0f;
  engine::Time::BeginFrame(0.1f);
  b->UpdateVerticalVelocity();
  EXPECT_NEAR(b->RelativeVelocity().y, r - 2.0f * 10.0f * 0.1f, 1e-4f);
}

TEST_F(BipedTest, KillingSurfacesKillOnAnyContactBouncesOnlyOnGround) {
  struct Case {
    const char* what;
    bool kill;
    float bounciness;
    Vector2 pointOffset;
    Vector2 normal;
    bool diesFirstTime;
    float bounce;
  };
  // A killing surface works from any side. A bounce counts only if the contact also grounds the
  // biped, so the same surface gives 12 underfoot and 0 at the side, where the normal is 90
  // degrees from up.
  const Case cases[] = {
      {"killing surface from the side", true, 0, {0.3f, 0}, {-1, 0}, true, 0},
      {"killing surface underfoot", true, 0, {0, -0.5f}, {0, 1}, true, 0},
      {"bouncy surface underfoot", false, 12, {0, -0.5f}, {0, 1}, false, 12},
      {"bouncy surface at the side", false, 12, {0.3f, 0}, {-1, 0}, false, 0},
      {"flat surface without bounce", false, 0, {0, -0.5f}, {0, 1}, false, 0},
  };
  for (const Case& c : cases) {
    Biped* b = MakeBiped({0, 3, 0});
    game::Surface* s = MakeSurface(c.kill, c.bounciness);
    GroundWith(b, {Contact(machine, Vector2{0, 3} + c.pointOffset, c.normal)});
    EXPECT_EQ(b->IsDeadFirstTime(), c.diesFirstTime) << c.what;
    EXPECT_FLOAT_EQ(b->BounceVelocity(), c.bounce) << c.what;
    // The machine outlives the case, so its surface is removed separately from the biped.
    engine::Object::DestroyImmediate(s);
    engine::Object::DestroyImmediate(b->gameObject());
    // Restores normal speed, so a time scale changed during one case does not carry over to the
    // next.
    engine::Time::SetTimeScale(1.0f);
  }
}

TEST_F(BipedTest, StandingOnAnAirborneBipedLeavesItAirborneWhateverElseItTouches) {
  Biped* lower = MakeBiped({0, 3, 0});
  // The upper biped is one unit higher, so the contact at 3.5 is half a unit below its centre and
  // half a unit above that of the lower one.
  Biped* upper = MakeBiped({0, 4, 0});
  auto* upperList = upper->GetComponent<game::CollisionList>();
  NextPhysicsStep();
  // The upper one stands on the lower one and also touches the floor with a foot.
  upperList->OnCollisionStay2D(Contact(ground, {0.3f, 3.5f}, {0, 1}));
  upperList->OnCollisionStay2D(Contact(lower->gameObject(), {0, 3.5f}, {0, 1}));
  // Contacts are gathered during one physics step and read after the next one begins, so the step
  // is advanced before grounding is asked for.
  NextPhysicsStep();
  upper->UpdateGrounding();
  EXPECT_FALSE(lower->Grounded());
  EXPECT_FALSE(upper->Grounded()) << "the biped below decides";

  // Next step the lower one stands on the floor: the upper one reads its fresh result, and the
  // lower one, asked once, does not compute again when its own step comes.
  auto* lowerList = lower->GetComponent<game::CollisionList>();
  lowerList->OnCollisionStay2D(Contact(ground, {0, 2.5f}, {0, 1}));
  // The same touch seen from below: the normal points down, so it cannot ground the lower biped.
  lowerList->OnCollisionStay2D(Contact(upper->gameObject(), {0, 3.5f}, {0, -1}));
  upperList->OnCollisionStay2D(Contact(lower->gameObject(), {0, 3.5f}, {0, 1}));
  NextPhysicsStep();
  // Only the upper biped is updated. The lower one must work out its own grounding when the upper
  // one asks for it.
  upper->UpdateGrounding();
  EXPECT_TRUE(lower->Grounded());
  EXPECT_TRUE(upper->Grounded());
  // No new physics step follows this contact, so the update below must return the answer it
  // already has.
  lowerList->OnCollisionStay2D(Contact(ground, {5, 2.5f}, {1, 0}));  // would unground it
  lower->UpdateGrounding();
  EXPECT_TRUE(lower->Grounded()) << "grounding runs once per physics step";
}

TEST_F(BipedTest, AQuarterTurnReadsTheOldWorldVelocityInTheTurnedFrame) {
  Biped* b = MakeBiped({0, 3, 0});
  Settle(b);
  for (int i = 0; i < 60; ++i) {
    engine::Time::BeginFrame(FRAME);
    b->UpdateVerticalVelocity();
  }
  // The rest of the test relies on a steady fall at full speed, so it stops here if that is not
  // reached.
  ASSERT_NEAR(b->RelativeVelocity().y, -10.0f, 1e-4f);
  b->Rotate(1.0f);  // counter-clockwise: the biped's up now points to world -x
  EXPECT_NEAR(b->transform()->up().x, -1.0f, 1e-5f);
  // After the turn the biped's right is world up and its up is world -x. The world velocity (0,
  // -10) measured along those axes is -10 sideways and 0 upwards.
  Vector2 rel = b->RelativeVelocity();
  EXPECT_NEAR(rel.x, -10.0f, 1e-4f) << "the fall reads as sideways";
  EXPECT_NEAR(rel.y, 0.0f, 1e-4f);
  EXPECT_NEAR(b->GetComponent<engine::Rigidbody2D>()->velocity().y, -10.0f, 1e-4f)
      << "the turn itself does not touch the velocity";
}

TEST_F(BipedTest, PowerupsChangeSizeAndSpeedAsDesigned) {
  struct Case {
    std::vector<const char*> steps;  // "L" moves left, else a pick-up type
    Vector3 scale;
    bool nitro;
  };
  const float k = 1.6f;  // the template's Normous factor
  // Normous does not stack: twice still gives 1.6, not 2.56. Moving left makes the x scale
  // negative, and later size changes keep that sign, so Normal then gives -1 and not 1. Normal
  // also ends nitro, while Normous leaves it on. New and Coin change neither size nor speed.
  const Case cases[] = {
      {{"Normous", "Normous"}, {k, k, k}, false},
      {{"Normous", "Normal", "Normous"}, {k, k, k}, false},
      {{"Normous", "L"}, {-k, k, k}, false},
      {{"Normous", "L", "Normal"}, {-1, 1, 1}, false},
      {{"Nitro", "Normous"}, {k, k, k}, true},
      {{"Nitro", "Normal"}, {1, 1, 1}, false},
      {{"New", "Coin"}, {1, 1, 1}, false},
  };
  for (const Case& c : cases) {
    Biped* b = MakeBiped({0, 3, 0});
    for (const char* s : c.steps) {
      // A std::string is needed so that == compares the text and not the pointers. A name not
      // listed falls through to Coin, so a misspelt step would run as one.
      std::string step = s;
      if (step == "L")
        b->Move(-1.0f);
      else if (step == "Normal")
        b->Powerup(PickupType::Normal);
      else if (step == "Nitro")
        b->Powerup(PickupType::Nitro);
      else if (step == "Normous")
        b->Powerup(PickupType::Normous);
      else if (step == "New")
        b->Powerup(PickupType::New);
      else
        b->Powerup(PickupType::Coin);
    }
    Vector3 s = b->transform()->localScale();
    EXPECT_NEAR(s.x, c.scale.x, 1e-5f) << c.steps.size();
    EXPECT_NEAR(s.y, c.scale.y, 1e-5f);
    EXPECT_EQ(b->UseNitroSpeed(), c.nitro);
    engine::Object::DestroyImmediate(b->gameObject());
  }
}

TEST_F(BipedTest, SpawnAndDespawnEffectsAppearUnderTheEffectsContainerAndRemoveThemselves) {
  engine::Transform* effects = globals->containers.effects.Get();
  ASSERT_NE(effects, nullptr);
  // Making the biped is enough to create the spawn puff, so the container holds one child straight
  // away.
  Biped* b = MakeBiped({2, 3, 0});
  ASSERT_NE(b->Effect(), nullptr) << "the template carries the puff";
  ASSERT_EQ(effects->childCount(), 1u);
  EXPECT_FLOAT_EQ(b->JumpVelocity(), 14.0f) << "the spawn hop";
  engine::Transform* puff = effects->GetChild(0);
  EXPECT_EQ(puff->position(), (Vector3{2, 3, 0}));
  // Read from the puff itself, so the frame count further down follows the template if its life
  // span changes.
  float life = puff->gameObject()->GetComponent<game::Livable>()->LifeSpan();
  // Its sound plays once at a pitch drawn from the template's range.
  auto* sound = puff->gameObject()->GetComponent<game::AudioEffect>();
  ASSERT_NE(sound, nullptr);
  EXPECT_GE(sound->LastPitch(), 0.9f);
  EXPECT_LE(sound->LastPitch(), 1.1f);

  Frames(30);  // half a second later
  // Gives the biped an unusual scale, enlarged and mirrored, so a despawn puff with the default
  // scale could not pass the comparison.
  b->Powerup(PickupType::Normous);
  b->Move(-1.0f);
  b->gameObject()->SetActive(false);  // the despawn effect, facing and size of the biped
  ASSERT_EQ(effects->childCount(), 2u);
  EXPECT_EQ(effects->GetChild(1)->localScale(), b->transform()->localScale());

  // Brings the first puff to three frames past its life. The second is 30 frames younger and must
  // still be there. With a life of 60 frames this runs 33 more: the first puff has had 63, the
  // second 33.
  Frames(static_cast<int>(std::ceil(life / FRAME)) - 30 + 3);
  ASSERT_EQ(effects->childCount(), 1u) << "the first puff has removed itself";
  // With the first puff gone, index 0 is now the despawn puff.
  EXPECT_EQ(effects->GetChild(0)->localScale(), b->transform()->localScale());
}

TEST_F(BipedTest, DestroyingTheSceneLeavesNoDespawnEffect) {
  MakeBiped({0, 3, 0});
  engine::Transform* effects = globals->containers.effects.Get();
  // Counted after the biped was made, so its spawn puff is already included.
  size_t before = effects->childCount();
  // Destroys the container with the biped inside it. Unlike SetActive(false) in the test above,
  // this must not add a puff.
  engine::Object::DestroyImmediate(globals->containers.bipeds.Get()->gameObject());
  EXPECT_EQ(effects->childCount(), before);
}

}  // namespace
