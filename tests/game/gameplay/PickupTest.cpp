// Pick-ups in play: the real templates under a falling biped, through the physics trigger and
// the player's rules (the choice of pick-ups is tested with the chamber manager).

#include <gtest/gtest.h>

#include <string>

#include "engine/core/AssetDatabase.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/generation/Pickup.h"
#include "game/persistence/Profile.h"
#include "tests/game/gameplay/FlockTestSupport.h"

using engine::Vector3;
using game::Biped;
using game::PickupType;

namespace {

class PickupTest : public flocktest::FlockTest {
 protected:
  void SetUp() override {
    FlockTest::SetUp();
    LoadFixtureScene();
  }

  /// A copy of a shipped pick-up template at a world point (as the chamber manager places it).
  engine::Handle<game::Pickup> Place(const std::string& kind, Vector3 at) {
    const engine::GameObject* t =
        engine::AssetDatabase::LoadTemplate("templates/pickups/pickup_" + kind + ".json");
    return engine::Instantiate(t, at, engine::Quaternion::identity(),
                               globals->containers.chambers.Get())
        ->GetComponent<game::Pickup>();
  }
};

TEST_F(PickupTest, EveryShippedTemplateIsATriggerOfItsKind) {
  struct Case {
    const char* file;
    PickupType type;
  };
  const Case cases[] = {{"normal", PickupType::Normal},
                        {"nitro", PickupType::Nitro},
                        {"normous", PickupType::Normous},
                        {"new", PickupType::New},
                        {"coin", PickupType::Coin}};
  for (const Case& c : cases) {
    auto p = Place(c.file, {0, 0, 0});
    ASSERT_TRUE(p) << c.file;
    EXPECT_EQ(p->PickupType(), c.type) << c.file;
    auto* collider = p->GetComponent<engine::Collider2D>();
    ASSERT_NE(collider, nullptr) << c.file;
    EXPECT_TRUE(collider->isTrigger()) << c.file;
    EXPECT_NE(p->GetComponent<engine::SpriteRenderer>(), nullptr) << c.file;
  }
}

TEST_F(PickupTest, AFallingBipedTakesWhatItMeetsAsThePlayerAllows) {
  // Three pick-ups stacked under the biped's fall onto the floor: a Nitro, then a second Nitro
  // within the pick-up delay (refused, it stays), then a coin (never delayed).
  auto nitro = Place("nitro", {0, 4, 0});
  auto secondNitro = Place("nitro", {0, 2.5f, 0});
  auto coin = Place("coin", {0, 1, 0});
  Frame();  // the camera's visibility pass sees them
  Biped* b = SpawnWithPlayer({0, 5.5f, 0});
  ASSERT_NE(b, nullptr);
  int coins = player->Profile()->Coins();
  Frames(90);
  EXPECT_FALSE(nitro) << "taken and removed";
  EXPECT_TRUE(b->UseNitroSpeed());
  EXPECT_TRUE(secondNitro) << "refused within the delay, left in place";
  EXPECT_FALSE(coin);
  EXPECT_EQ(player->Profile()->Coins(), coins + 1);
}

TEST_F(PickupTest, NothingIsTakenBeforeTheFlockIsComplete) {
  // A biped that no player placed (the flock is still empty) passes through.
  auto nitro = Place("nitro", {0, 1, 0});
  Frame();
  Biped* b = MakeBiped({0, 3, 0});
  Frames(60);
  EXPECT_TRUE(nitro);
  EXPECT_FALSE(b->UseNitroSpeed());
}

}  // namespace
