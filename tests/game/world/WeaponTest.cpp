/*
 * Checks when a weapon fires, what leaves it, who may switch it on, and how its lamp shows the
 * recovery. A weapon fires only while AllowFire is set and its recovery time has passed; each shot
 * sets that time 2 s ahead. Shots are counted as children of the scene's Projectiles container,
 * and the lamp reads its charge from the same recovery clock.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/render/SpriteRenderer.h"
#include "game/generation/Chamber.h"
#include "game/world/Weapon.h"
#include "game/world/WeaponLamp.h"
#include "tests/game/world/HazardTestSupport.h"

using game::Weapon;
using hazardtest::Vector2;
using hazardtest::Vector3;

namespace {

class WeaponTest : public hazardtest::HazardTest {
 protected:
  // The projectile reference is set by code here; a turret made with Place alone has nothing to
  // fire.
  Weapon* PlaceTurret(Vector3 at = {-8, 3, 0}, float rollDeg = 0) {
    Weapon* w = Place("turret", at, rollDeg)->GetComponent<Weapon>();
    SetRef(*w, "_ejection", Template("arrow"));
    return w;
  }
  // Counts what hangs in the container now, so a shot that was removed no longer counts.
  size_t Shots() { return Children("Projectiles").size(); }
};

TEST_F(WeaponTest, FiresOnItsRhythmWhileAllowedAndKeepsItAcrossAPause) {
  Weapon* w = PlaceTurret();
  std::vector<float> shots;
  size_t seen = 0;
  // Runs one frame and notes its time if the number of shots changed, so a recorded time is exact
  // to one frame.
  auto record = [&] {
    Frame();
    if (Shots() == seen) return;
    seen = Shots();
    shots.push_back(engine::Time::time());
  };
  while (engine::Time::time() < 10 - 1e-4f) record();
  EXPECT_TRUE(shots.empty()) << "not allowed yet";
  w->AllowFire = true;
  while (engine::Time::time() < 13 - 1e-4f) record();
  w->AllowFire = false;
  while (engine::Time::time() < 13.5f - 1e-4f) record();
  w->AllowFire = true;
  while (engine::Time::time() < 16.5f) record();
  // Allowed at 10 with a delay of 2: 10, 12; off from 13 to 13.5 changes nothing: 14, 16.
  // Each shot comes on the first frame its delay has passed.
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_NEAR(shots[0], 10, 1.5f / 60);
  for (size_t i = 1; i < shots.size(); ++i) {
    EXPECT_GE(shots[i] - shots[i - 1], 2 - 1e-3f) << i;
    EXPECT_LT(shots[i] - shots[i - 1], 2 + 1.5f / 60) << i;
  }
}

TEST_F(WeaponTest, AShotLeavesFromTheWeaponFacingItsWayWithItsSound) {
  Weapon* w = PlaceTurret({-8, 3, 0}, 30);
  w->AllowFire = true;
  Frame();
  ASSERT_EQ(Shots(), 1u);
  engine::Transform* shot = Find("Projectiles")->transform()->GetChild(0);
  // The shot may already have flown for one frame: at the arrow's 8 units/s that is about 0.13,
  // hence the tolerance of 0.2.
  EXPECT_NEAR((shot->position() - Vector3(-8, 3, 0)).Magnitude(), 0, 0.2f);
  EXPECT_NEAR(shot->eulerAngles().z, 30, 0.01f);
  EXPECT_TRUE(w->GetComponent<engine::AudioSource>()->isPlaying());
  EXPECT_TRUE(w->Recovering());
  EXPECT_NEAR(w->FireRecoveredTime(), engine::Time::time() + 2, 1e-4f);
}

TEST_F(WeaponTest, TheChamberSwitchesTheWeaponsOfItsActiveDescendants) {
  // A chamber with a turret on a ledge, one deeper down, and one on a switched-off ledge.
  engine::GameObject* root = scene->CreateGameObject("Chamber");
  game::Chamber* chamber = root->AddComponent<game::Chamber>();
  engine::GameObject* ledge = scene->CreateGameObject("Ledge");
  ledge->transform()->SetParent(root->transform());
  engine::GameObject* off = scene->CreateGameObject("Off");
  off->transform()->SetParent(root->transform());
  Weapon* near = PlaceTurret();
  Weapon* deep = PlaceTurret();
  Weapon* hidden = PlaceTurret();
  near->transform()->SetParent(root->transform());
  deep->transform()->SetParent(ledge->transform());
  hidden->transform()->SetParent(off->transform());
  // Switched off only after the turret hangs under it, so the chamber meets an inactive branch and
  // leaves that turret's AllowFire at its initial false.
  off->SetActive(false);

  chamber->SetWeaponsActive(true);
  EXPECT_TRUE(near->AllowFire);
  EXPECT_TRUE(deep->AllowFire);
  EXPECT_FALSE(hidden->AllowFire);
  chamber->SetWeaponsActive(false);
  EXPECT_FALSE(near->AllowFire);
  EXPECT_FALSE(deep->AllowFire);
}

TEST_F(WeaponTest, AWeaponWithNothingToFireOnlySounds) {
  Weapon* w = Place("turret", {-8, 3, 0})->GetComponent<Weapon>();
  w->AllowFire = true;
  Frames(3);
  EXPECT_EQ(Shots(), 0u);
  // The recovery runs without a projectile too, so an empty weapon keeps the same rhythm.
  EXPECT_TRUE(w->Recovering());
}

TEST_F(WeaponTest, ItsLampIsDarkAfterAShotAndFullWhenTheNextIsDue) {
  Weapon* w = PlaceTurret();
  engine::GameObject* lampObject = scene->CreateGameObject("Lamp");
  lampObject->AddComponent<engine::SpriteRenderer>();
  auto* lamp = lampObject->AddComponent<game::WeaponLamp>();
  SetRef(*lamp, "_weapon", w);
  Frame();
  EXPECT_EQ(lamp->Charge(), 0.0f) << "not allowed to fire";
  w->AllowFire = true;
  Frame();  // fires
  EXPECT_NEAR(lamp->Charge(), 0.0f, 1e-4f);
  // One second of the 2 s delay gives a charge of 0.5.
  RunUntil(engine::Time::time() + 1.0f);
  EXPECT_NEAR(lamp->Charge(), 0.5f, 0.02f);
  auto* sprite = lampObject->GetComponent<engine::SpriteRenderer>();
  const float halfway = sprite->color().a;
  // This brings the time since the shot to about 1.98 s, a charge of 0.99. Going on to 2 s would
  // fire again and darken the lamp.
  RunUntil(engine::Time::time() + 0.98f);
  EXPECT_GT(lamp->Charge(), 0.95f);
  EXPECT_GT(sprite->color().a, halfway);
}

}  // namespace
