// Chambers and placements: directions, water, weapons, and how a placement turns, moves and
// joins a template.

#include <set>
#include <tuple>

#include "WorldTestSupport.h"
#include "engine/core/AssetDatabase.h"
#include "game/generation/Chamber.h"
#include "game/generation/RandomGen.h"
#include "game/geometry/ExtensionMethods.h"
#include "game/world/Weapon.h"

namespace worldtest {
namespace {

using game::Direction;
using game::QuarterlyRotation;

/// Components that stand in for the water bodies by their type's name (not registered, so the
/// real ones are not disturbed).
template <const char* Name>
class NamedStandIn : public engine::Component {
 public:
  using Super = engine::Component;
  // Each instantiation has its own static type, made on the first call, so FakeWater and
  // FakeWaterWhite stay distinct types though they share this code.
  static const engine::ComponentType& StaticType() {
    static const engine::ComponentType t = engine::MakeComponentType<NamedStandIn>(Name);
    return t;
  }
  const engine::ComponentType& GetType() const override { return StaticType(); }
};
// Named arrays, because a string literal cannot be a template argument.
constexpr char WATER[] = "Water";
constexpr char WATER_WHITE[] = "WaterWhite";
using FakeWater = NamedStandIn<WATER>;
using FakeWaterWhite = NamedStandIn<WATER_WHITE>;

game::Chamber* Template(const std::string& name) {
  return engine::AssetDatabase::LoadTemplate("chambers/" + name + ".json")
      ->GetComponent<game::Chamber>();
}

/// A generator whose first integer draw over [0, 2) gives `first`.
game::RandomGen GenDrawing(int first) {
  // Tries one seed after another until the first draw fits. The draw is made on a copy, so the
  // generator returned has not drawn yet and its next Range(0, 2) gives `first`. `first` must be 0
  // or 1: Range yields nothing else here, and the loop has no other way out.
  for (int32_t seed = 1;; ++seed) {
    game::RandomGen g;
    g.SetState({seed, seed * 7 + 1, seed * 13 + 2, seed * 31 + 3});
    game::RandomGen probe = g;
    if (probe.Range(0, 2) == first) return g;
  }
}

class ChamberTest : public WorldTest {};

TEST_F(ChamberTest, DirectionOfTheOpenings) {
  struct Case {
    const char* name;
    game::ChamberDirection expected;
  } cases[] = {{"s_wide", game::ChamberDirection::Straight},  // Left and Right
               {"t_square", game::ChamberDirection::Turn},    // Left and Up
               {"u_back", game::ChamberDirection::Straight},  // both Left
               {"start_box", game::ChamberDirection::Straight}};
  for (const Case& c : cases) EXPECT_EQ(Template(c.name)->ChamberDirection(), c.expected) << c.name;
  EXPECT_TRUE(Template("start_box")->IsStartingChamber());
  EXPECT_FALSE(Template("s_wide")->IsStartingChamber());
}

TEST_F(ChamberTest, WaterDeepDownCountsButWhiteWaterDoesNot) {
  scene = engine::SceneManager::CreateEmptyScene("water");
  auto build = [&](bool realWater) {
    engine::GameObject* root = scene->CreateGameObject("Chamber");
    // The root stays inactive until the tree and its Chamber are complete, so whatever the Chamber
    // does on activation finds the water in place.
    root->SetActive(false);
    engine::GameObject* a = scene->CreateGameObject("A", root->transform());
    engine::GameObject* b = scene->CreateGameObject("B", a->transform());
    if (realWater)
      b->AddComponent(FakeWater::StaticType());
    else
      b->AddComponent(FakeWaterWhite::StaticType());
    auto* chamber = root->AddComponent<game::Chamber>();
    root->SetActive(true);
    return chamber;
  };
  EXPECT_TRUE(build(true)->ContainsWater());
  // "WaterWhite" begins with "Water", so matching on the start of the name would fail here. So
  // would a search of the whole scene, which still holds the first chamber's water.
  EXPECT_FALSE(build(false)->ContainsWater());
}

TEST_F(ChamberTest, TheChambersOwnWeaponsAreSwitched) {
  scene = engine::SceneManager::CreateEmptyScene("weapons");
  engine::GameObject* root = scene->CreateGameObject("Chamber");
  auto* chamber = root->AddComponent<game::Chamber>();
  chamber->SetWeaponsActive(true);  // no weapons: nothing happens
  // The gun is added after a call that found no weapons, so the next call must look again and not
  // rely on an earlier, empty result.
  auto* own = scene->CreateGameObject("Gun", root->transform())->AddComponent<game::Weapon>();
  auto* other = scene->CreateGameObject("Elsewhere")->AddComponent<game::Weapon>();
  chamber->SetWeaponsActive(true);
  EXPECT_TRUE(own->AllowFire);
  EXPECT_FALSE(other->AllowFire) << "another chamber's weapon";
  chamber->SetWeaponsActive(false);
  EXPECT_FALSE(own->AllowFire);
}

TEST_F(ChamberTest, PlacementFacesTheAskedDirectionWhicheverOpeningIsTheEntrance) {
  const Direction all[] = {Direction::Left, Direction::Right, Direction::Up, Direction::Down};
  // u_back cannot simply join this list: it counts as Straight, but both its openings face Left,
  // so its exit would face the same way as its entrance and not the opposite way.
  for (const char* name : {"s_wide", "t_square", "s_offset"}) {
    game::Chamber* t = Template(name);
    for (int first : {0, 1})
      for (Direction e : all) {
        game::RandomGen gen = GenDrawing(first);
        Placement p(gen, t, e);
        EXPECT_EQ(p.entranceIsA(), first == 0);
        EXPECT_EQ(p.EntranceDirection(), e) << name;
        if (t->ChamberDirection() == game::ChamberDirection::Straight) {
          EXPECT_EQ(p.ExitDirection(), game::ExtensionMethods::Inverse(e)) << name;
        }
        // The exit is the other opening, turned the same way.
        Direction exitOpening = first == 0 ? t->EntryDirectionB() : t->EntryDirectionA();
        // For example, if a Left entrance is asked to face Up, the template turns 90 degrees
        // clockwise, and an exit that faced Up comes out facing Right.
        EXPECT_EQ(p.ExitDirection(),
                  game::ExtensionMethods::RotateClockwise(exitOpening, p.rotation()));
      }
  }
}

TEST_F(ChamberTest, ConstructionDrawsOnceAndStartsUnturnedAtTheOrigin) {
  game::RandomGen gen = GenDrawing(1);
  // Copied before the constructor runs. One draw on the copy must bring both generators to the
  // same state, which shows that construction draws exactly once.
  game::RandomGen reference = gen;
  Placement p(gen, Template("s_wide"));
  reference.Range(0, 2);
  EXPECT_EQ(gen.state(), reference.state());
  EXPECT_FALSE(p.entranceIsA());
  EXPECT_EQ(p.rotation(), QuarterlyRotation::RotationNone);
  EXPECT_EQ(p.Position, Vector2(0, 0));
  EXPECT_EQ(p.EntrancePoint(), Vector2(5, 0));  // B is the entrance
}

TEST_F(ChamberTest, RotatedBoxesPointsAndTheObjectRotation) {
  // box_10x4: centre (1, 0.5), its root stored at (2, 1); A (-4, 0.5) Left, B (6, 0.5) Right.
  // The box turns about the root's stored position, the openings about the origin.
  game::Chamber* t = Template("box_10x4");
  struct Case {
    Direction entrance;  // with A as the entrance
    QuarterlyRotation rotation;
    Vector2 size, centre, exitPoint;
  } cases[] = {
      {Direction::Left, QuarterlyRotation::RotationNone, {10, 4}, {1, 0.5f}, {6, 0.5f}},
      {Direction::Up, QuarterlyRotation::Rotation90, {4, 10}, {1.5f, 2}, {0.5f, -6}},
      {Direction::Right, QuarterlyRotation::Rotation180, {10, 4}, {3, 1.5f}, {-6, -0.5f}},
      {Direction::Down, QuarterlyRotation::Rotation270, {4, 10}, {2.5f, 0}, {-0.5f, 6}},
  };
  // Rotation90 takes (x, y) to (y, -x). The box centre is (-1, -0.5) from the root at (2, 1);
  // turned, that is (-0.5, 1), giving (1.5, 2). The exit (6, 0.5) turns about the origin to (0.5,
  // -6).
  for (const Case& c : cases) {
    game::RandomGen gen = GenDrawing(0);
    Placement p(gen, t, c.entrance);
    ASSERT_EQ(p.rotation(), c.rotation);
    engine::Bounds b = p.Bounds();
    EXPECT_EQ(b.size().xy(), c.size) << static_cast<int>(c.rotation);
    EXPECT_EQ(b.center.xy(), c.centre) << static_cast<int>(c.rotation);
    EXPECT_EQ(p.ExitPoint(), c.exitPoint) << static_cast<int>(c.rotation);
    // The copy's rotation turns the template the same way on screen (clockwise).
    Vector3 turned = p.Rotation() * Vector3(1, 0, 0);
    // The cast needs the rotations numbered 0 to 3 in quarter turns, so that Rotation90 is 1 and
    // gives 90 degrees.
    Vector2 expected =
        game::ExtensionMethods::RotateClockwise({1, 0}, 90.0f * static_cast<int>(c.rotation));
    EXPECT_NEAR(turned.x, expected.x, 1e-6f);
    EXPECT_NEAR(turned.y, expected.y, 1e-6f);
  }
}

TEST_F(ChamberTest, SetEntrancePointMovesTheWholePlacement) {
  game::RandomGen gen = GenDrawing(0);
  Placement p(gen, Template("t_big"), Direction::Down);
  Vector2 exitBefore = p.ExitPoint();
  Vector2 entranceBefore = p.EntrancePoint();
  p.SetEntrancePoint({13.5f, -7});
  EXPECT_EQ(p.EntrancePoint(), Vector2(13.5f, -7));
  EXPECT_EQ(p.ExitPoint() - p.EntrancePoint(), exitBefore - entranceBefore);
  // The move adds the new point minus the old entrance to everything. The centre equals that shift
  // only because t_big's box is centred on the origin; for another template its old centre would
  // have to be added.
  EXPECT_EQ(p.Bounds().center.xy(), Vector2(13.5f, -7) - entranceBefore);
}

TEST_F(ChamberTest, AFollowingPlacementMeetsItsPredecessorOpeningToOpening) {
  game::RandomGen gen;
  gen.SetState({5, 6, 7, 8});
  Placement q(gen, Template("t_square"), Direction::Right);
  q.SetEntrancePoint({3, -2});
  for (const char* next : {"s_wide", "t_big", "s_offset", "t_square"}) {
    Placement p(gen, Template(next), game::ExtensionMethods::Inverse(q.ExitDirection()));
    p.SetEntrancePoint(q.ExitPoint());
    EXPECT_EQ(p.EntrancePoint(), q.ExitPoint()) << next;
    EXPECT_EQ(p.EntranceDirection(), game::ExtensionMethods::Inverse(q.ExitDirection())) << next;
    // Joined boxes touch along the joint and do not overlap.
    engine::Bounds a = q.Bounds(), b = p.Bounds();
    float overlapX = std::min(a.max().x, b.max().x) - std::max(a.min().x, b.min().x);
    float overlapY = std::min(a.max().y, b.max().y) - std::max(a.min().y, b.min().y);
    // An overlap of 0 on one axis means the edges meet exactly there. If one box ends at x = 5 and
    // the next starts at 5, overlapX is 0; a gap would make it negative and fail as well.
    EXPECT_TRUE(overlapX == 0 || overlapY == 0) << next;
    // Each placement becomes the predecessor of the next, so the four form a chain. Boxes are
    // compared with their direct neighbour, not with earlier ones.
    q = p;
  }
}

TEST_F(ChamberTest, DestroyRuntimeObjectsRemovesOnlyWhatStillExists) {
  scene = engine::SceneManager::CreateEmptyScene("destroy");
  game::RandomGen gen;
  Placement p(gen, Template("s_wide"));
  p.DestroyRuntimeObjects();  // nothing spawned yet

  engine::GameObject* chamberGo = scene->CreateGameObject("Chamber");
  engine::GameObject* triggerGo = scene->CreateGameObject("Trigger", chamberGo->transform());
  p.RuntimeChamber = chamberGo->AddComponent<game::Chamber>();
  p.RuntimeTrigger = triggerGo->AddComponent<game::Trigger>();
  // The placement still holds both handles after their objects are gone, and the next
  // DestroyRuntimeObjects must cope with that.
  engine::Object::DestroyImmediate(chamberGo);  // gone already, trigger with it
  p.DestroyRuntimeObjects();
  engine::Lifecycle::EndOfFrame();
  EXPECT_FALSE(p.RuntimeChamber);
  EXPECT_FALSE(p.RuntimeTrigger);

  engine::GameObject* pickupGo = scene->CreateGameObject("Pickup");
  engine::GameObject* other = scene->CreateGameObject("Chamber2");
  // The chamber and pick-up are new while the trigger handle still refers to a destroyed object,
  // so the call has to pass over the dead one and remove the other two.
  p.RuntimeChamber = other->AddComponent<game::Chamber>();
  p.RuntimePickup = pickupGo->AddComponent<game::Pickup>();
  p.DestroyRuntimeObjects();
  // Destruction may wait for the end of the frame, so that is run before the handles are tested.
  engine::Lifecycle::EndOfFrame();
  EXPECT_FALSE(p.RuntimeChamber);
  EXPECT_FALSE(p.RuntimePickup);
}

}  // namespace
}  // namespace worldtest
