#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/world/Projectile.h"
#include "tests/game/world/HazardTestSupport.h"

using game::Projectile;
using hazardtest::Vector2;
using hazardtest::Vector3;

namespace {

class ProjectileTest : public hazardtest::HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    // A wall at x = 6 for shots to meet.
    wall = scene->CreateGameObject("Wall");
    wall->transform()->SetPosition({6.5f, 3, 0});
    wall->AddComponent<engine::BoxCollider2D>()->SetSize({1, 8});
  }
  Projectile* Shoot(const std::string& kind, Vector3 from = {0, 2, 0}) {
    engine::GameObject* go = engine::Instantiate(
        Template(kind), from, engine::Quaternion::identity(), Find("Projectiles")->transform());
    Projectile* p = go->GetComponent<Projectile>();
    if (kind == "arrow") SetRef(*p, "_impactEffect", Template("puff"));
    return p;
  }
  engine::GameObject* wall = nullptr;
};

TEST_F(ProjectileTest, OnItsFirstImpactAShotSticksOrVanishes) {
  struct Case {
    const char* what;
    const char* kind;
    bool biped;
    bool remains, stuck, bipedHit;
    size_t effects;
  };
  const Case cases[] = {
      {"an arrow in the wall sticks", "arrow", false, true, true, false, 1},
      {"an arrow through a ninja flies on into the wall", "arrow", true, true, true, true, 2},
      {"a ball against the wall vanishes, without an effect", "ball", false, false, false, false,
       0},
      {"a ball on a ninja kills and vanishes", "ball", true, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    game::Biped* biped = c.biped ? SpawnWithPlayer({3, 0, 0}) : nullptr;
    Frames(60);  // the ninja lands on the floor
    // Aimed at the ninja's middle; the ball is thrown higher, as it falls on the way.
    Projectile* p = Shoot(c.kind, {0, c.kind == std::string("ball") ? 1.3f : 0.0f, 0});
    engine::ObjectId id = p->GetInstanceID();
    for (int i = 0; i < 120; ++i) {
      Frame();
      // The first death pauses the game; the video revives at once and the ninja steps back
      // out of the shot's way, so the shot can go on.
      if (engine::Time::timeScale() == 0) {
        player->revivePlayer();
        biped->transform()->SetPosition({-3, 0, 0});
      }
    }
    auto* still = static_cast<Projectile*>(engine::Object::Resolve(id));
    EXPECT_EQ(still != nullptr, c.remains);
    if (still) {
      EXPECT_EQ(still->Stuck(), c.stuck);
    }
    if (biped) {
      EXPECT_EQ(biped->IsDeadFirstTime(), c.bipedHit);
    }
    EXPECT_EQ(Children("Effects").size(), c.effects);
  }
}

TEST_F(ProjectileTest, AStuckShotStaysAtTheWallTurnedWithinItsRange) {
  Projectile* p = Shoot("arrow");
  while (!p->Stuck() && engine::Time::time() < 3) Frame();
  ASSERT_TRUE(p->Stuck());
  const Vector3 at = p->transform()->position();
  const float turn = p->transform()->eulerAngles().z;
  EXPECT_GE(turn, 10 - 1e-3f);
  EXPECT_LE(turn, 20 + 1e-3f);
  // Near the wall's face at x = 6, and kept there.
  EXPECT_NEAR(at.x, 6 - 0.25f, 0.3f);
  Frames(60);
  EXPECT_EQ(p->transform()->position(), at);
  EXPECT_FALSE(p->GetComponent<engine::Rigidbody2D>()->simulated());

  // Another body meeting it later makes no further effect.
  engine::Collision2D again;
  again.gameObject = wall;
  again.contacts.push_back({{6, 2}, {-1, 0}, 0});
  p->Impact(again);
  EXPECT_EQ(Children("Effects").size(), 1u);
}

TEST_F(ProjectileTest, ConstantShotsFlyStraightInitialOnesFall) {
  wall->SetActive(false);
  Projectile* arrow = Shoot("arrow", {-5, 1, 0});
  Projectile* ball = Shoot("ball", {-5, 5, 0});
  Frames(20);
  EXPECT_NEAR(arrow->transform()->position().y, 1, 1e-3f);
  EXPECT_NEAR(arrow->GetComponent<engine::Rigidbody2D>()->velocity().x, 8, 1e-3f);
  EXPECT_LT(ball->transform()->position().y, 5 - 0.5f);
  EXPECT_GT(ball->transform()->position().x, -5 + 2);
  EXPECT_EQ(arrow->gameObject()->layer(), game::Globals::PROJECTILE_LAYER);
}

}  // namespace
