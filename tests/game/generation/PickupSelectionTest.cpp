// Pick-ups: which one an entered chamber gets (reversal, coin spacing, power-ups), where it
// goes, and what taking one records.

#include <map>
#include <set>

#include "WorldTestSupport.h"
#include "game/generation/Pickup.h"

namespace worldtest {
namespace {

using game::ChamberManager;
using game::PickupType;

class PickupSelectionTest : public WorldTest {
 protected:
  /// The chain_test scene with pick-up tuning; nothing else changed.
  ChamberManager* LoadWith(double reversal, double coin, int minBetweenCoins) {
    return Load("chain_test.json", [&](ChamberManager& m) {
      SetField(m, "_reversalPickupProbability", reversal);
      SetField(m, "_coinSpawnProbability", coin);
      SetField(m, "_minChambersBetweenCoins", minBetweenCoins);
    });
  }
  /// The pick-up spawned for chamber `number` when the biped enters it.
  PickupType EnterAndTake(ChamberManager& m, int number) {
    Enter(m, number);
    for (const Placement& p : m.placedChambers())
      if (p.RuntimeTrigger->ChamberNumber() == number && p.RuntimePickup)
        return p.RuntimePickup->PickupType();
    ADD_FAILURE() << "chamber " << number << " got no pick-up";
    return PickupType::Normal;
  }
};

TEST_F(PickupSelectionTest, AChamberWithoutPointsGetsNothingAndDrawsNothing) {
  ChamberManager* m = LoadWith(0.5, 0.5, 3);
  Placement& first = const_cast<Placement&>(m->placedChambers()[0]);
  game::Chamber* real = first.RuntimeChamber.Get();
  // A bare chamber copy with no points stands in for the real one.
  engine::GameObject* bare = scene->CreateGameObject("Bare");
  first.RuntimeChamber = bare->AddComponent<game::Chamber>();
  const game::RandomGen::State before = m->pickupRNG().state();
  m->SpawnPickup(first);
  EXPECT_FALSE(first.RuntimePickup.IsSet());
  EXPECT_EQ(m->pickupRNG().state(), before);

  first.RuntimeChamber = real;
  m->SpawnPickup(first);
  ASSERT_TRUE(first.RuntimePickup);
  // Placed at the chamber's point in the world, under the chambers' container, not the chamber.
  EXPECT_EQ(first.RuntimePickup->transform()->parent(), scene->Find("Chambers")->transform());
  Vector3 expected = real->transform()->TransformPoint(Vector3(real->PickupPoints()[0]));
  EXPECT_EQ(first.RuntimePickup->transform()->position(), expected);
}

TEST_F(PickupSelectionTest, WithNoPowerUpTakenOnlyTheCoinAndPowerUpDrawsHappen) {
  // Coins cannot come yet (spacing far beyond the first entries), no power-up is active: the
  // draws are exactly the type and the template of a power-up.
  ChamberManager* m = LoadWith(1.0, 1.0, 60000);
  game::RandomGen reference = m->pickupRNG();
  game::Pickup* p = m->GetRandomPickup();
  ASSERT_NE(p, nullptr);
  reference.Range(0, 2);  // Nitro or Normous (New needs inactive bipeds)
  reference.Range(0, 1);
  EXPECT_EQ(m->pickupRNG().state(), reference.state());
  EXPECT_TRUE(p->PickupType() == PickupType::Nitro || p->PickupType() == PickupType::Normous);
}

TEST_F(PickupSelectionTest, AReversalComesBackWhileAPowerUpIsOn) {
  struct Case {
    double probability;
    bool reversed;
  } cases[] = {{1.0, true}, {0.0, false}};
  for (const Case& c : cases) {
    Reset();
    ChamberManager* m = LoadWith(c.probability, 0.0, 60000);
    m->SetCurrentPickup(PickupType::Nitro);
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(m->GetRandomPickup()->PickupType() == PickupType::Normal, c.reversed);
  }
}

TEST_F(PickupSelectionTest, CoinsKeepTheirDistance) {
  // Every chamber of this fixture has a pick-up point; with a sure coin every third entry has
  // one: at entry 0 (current chamber -1, anything goes from -32768), then whenever the current
  // chamber is three past the last coin's.
  ChamberManager* m = LoadWith(0.0, 1.0, 3);
  std::vector<int> coins;
  for (int k = 0; k < 12; ++k)
    if (EnterAndTake(*m, k) == PickupType::Coin) coins.push_back(k);
  EXPECT_EQ(coins, (std::vector<int>{0, 3, 6, 9}));
}

TEST_F(PickupSelectionTest, NewBipedsAreOfferedOnlyWhenEnoughAreInactive) {
  // The fixture's globals bring back two bipeds per New pick-up.
  struct Case {
    int inactive;
    bool offered;
  } cases[] = {{0, false}, {1, false}, {2, true}, {5, true}};
  for (const Case& c : cases) {
    Reset();
    ChamberManager* m = LoadWith(0.0, 0.0, 60000);
    engine::Connection counting =
        ChamberManager::OnCountInactiveBipeds.Add([&](int& inactive) { inactive = c.inactive; });
    std::set<PickupType> seen;
    for (int i = 0; i < 60; ++i) seen.insert(m->GetRandomPickup()->PickupType());
    EXPECT_EQ(seen.count(PickupType::New) > 0, c.offered) << c.inactive;
    EXPECT_EQ(seen.count(PickupType::Coin), 0u);
    EXPECT_EQ(seen.count(PickupType::Normal), 0u);
  }
}

TEST_F(PickupSelectionTest, TakingAPickUpRecordsOnlyTheLastingKinds) {
  ChamberManager* m = LoadWith(0.5, 0.5, 3);
  engine::GameObject* go = scene->CreateGameObject("Pickup");
  go->SetActive(false);
  auto* pickup = go->AddComponent<game::Pickup>();
  auto take = [&](PickupType type) {
    SetField(*pickup, "_pickupType", static_cast<int>(type));
    return pickup->TryApply(*Biped());
  };
  EXPECT_FALSE(take(PickupType::Nitro)) << "no player to hand it to";
  EXPECT_EQ(m->CurrentPickup(), PickupType::Normal);

  bool accept = true;
  std::vector<PickupType> handed;
  engine::Connection taking =
      game::Pickup::OnTryPickup.Add([&](PickupType t, engine::GameObject& biped, bool& taken) {
        EXPECT_EQ(&biped, Biped());
        handed.push_back(t);
        taken = accept;
      });
  struct Step {
    PickupType type;
    bool accepted;
    PickupType current;
  } steps[] = {{PickupType::Nitro, true, PickupType::Nitro},
               {PickupType::Coin, true, PickupType::Nitro},
               {PickupType::New, true, PickupType::Nitro},
               {PickupType::Normous, false, PickupType::Nitro},
               {PickupType::Normal, true, PickupType::Normal}};
  for (const Step& s : steps) {
    accept = s.accepted;
    EXPECT_EQ(take(s.type), s.accepted);
    EXPECT_EQ(m->CurrentPickup(), s.current) << static_cast<int>(s.type);
  }
  EXPECT_EQ(handed.size(), 5u);
}

TEST_F(PickupSelectionTest, AnOffScreenPickUpCannotBeTaken) {
  Load("chain_test.json");
  engine::GameObject* go = scene->CreateGameObject("Pickup");
  auto* pickup = go->AddComponent<game::Pickup>();
  int offered = 0;
  engine::Connection taking =
      game::Pickup::OnTryPickup.Add([&](PickupType, engine::GameObject&, bool& taken) {
        ++offered;
        taken = true;
      });
  pickup->ProcessEntry(*Biped());  // no sprite seen by any camera
  engine::Lifecycle::EndOfFrame();
  EXPECT_EQ(offered, 0);
  EXPECT_TRUE(engine::Handle<game::Pickup>(pickup));
}

}  // namespace
}  // namespace worldtest
