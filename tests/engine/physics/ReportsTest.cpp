/*
 * Checks which enter, stay and exit reports reach the components on two touching objects, how
 * often they come and what they carry. Most tests give both partners a ReportLog, run a fixed
 * number of frames and compare the recorded lines for each side. Several tests loop over cases
 * that reuse the same object names, so they destroy the objects and clear the shared list between
 * rounds; otherwise lines of one round would count in the next. Distances and frame counts are
 * chosen together, so changing gravity, a start position or a size can leave too few steps for the
 * expected contact.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

using namespace engine;
using phystest::Outline;
using phystest::ReportLog;
using Lines = std::vector<std::string>;

namespace {

class ReportsTest : public phystest::PhysicsTest {};

// For comparisons where two different pairs report and the order between them does not matter. The
// list is taken by value, so the caller's stays as it was.
Lines Sorted(Lines l) {
  std::sort(l.begin(), l.end());
  return l;
}

// Reports go only to components whose type answers one of the five; a type that answers any
// single one of them must be marked as answering.
struct OnlyTriggerEnter : Component {
  void OnTriggerEnter2D(Collider2D&) override {}
};
struct OnlyTriggerExit : Component {
  void OnTriggerExit2D(Collider2D&) override {}
};
struct OnlyCollisionEnter : Component {
  void OnCollisionEnter2D(const Collision2D&) override {}
};
struct OnlyCollisionStay : Component {
  void OnCollisionStay2D(const Collision2D&) override {}
};
struct OnlyCollisionExit : Component {
  void OnCollisionExit2D(const Collision2D&) override {}
};
struct UpdateOnly : Component {
  void Update() override {}
};
// These run at compile time, so a type whose mask is wrong stops the build. Each of the five types
// overrides a single report, which shows that no report depends on another to be noticed.
static_assert(HookMaskOf<OnlyTriggerEnter>() & HOOK_CONTACTS);
static_assert(HookMaskOf<OnlyTriggerExit>() & HOOK_CONTACTS);
static_assert(HookMaskOf<OnlyCollisionEnter>() & HOOK_CONTACTS);
static_assert(HookMaskOf<OnlyCollisionStay>() & HOOK_CONTACTS);
static_assert(HookMaskOf<OnlyCollisionExit>() & HOOK_CONTACTS);
static_assert(HookMaskOf<ReportLog>() & HOOK_CONTACTS);
// The negative side: overriding an unrelated hook, or merely inheriting the five from Component,
// must not set the contact bits.
static_assert(!(HookMaskOf<UpdateOnly>() & HOOK_CONTACTS));
static_assert(!(HookMaskOf<Component>() & HOOK_CONTACTS));

// The slab's top is at y = 0, and the walls are 1 wide and rise to y = 3, leaving an empty inside
// from x = -5 to 5. The outline is concave, so the collider has to split it into several convex
// shapes.
const Outline U_OUTLINE = {{-6, -1}, {6, -1}, {6, 3}, {5, 3}, {5, 0}, {-5, 0}, {-5, 3}, {-6, 3}};

TEST_F(ReportsTest, TriggerReportsOneEnterAndOneExitPerOverlapOverAllShapes) {
  Physics2D::SetGravity({0, 0});
  struct Case {
    float y;
    Lines zone;  // what the trigger's object receives
  };
  // The 1x1 crate at y = 0.25 spans -0.25 to 0.75 and so always cuts into the slab, passing from
  // shape to shape without a new enter. At y = 1.5 it spans 1 to 2, clear of the slab, and
  // overlaps nothing between the walls.
  const Case cases[] = {
      // Low: always over some shape of the U while inside it.
      {0.25f, {"TriggerEnter Crate", "TriggerExit Crate"}},
      // High: crosses the left wall, the empty inside, then the right wall.
      {1.5f,
       {"TriggerEnter Crate", "TriggerExit Crate", "TriggerEnter Crate", "TriggerExit Crate"}},
  };
  for (const Case& c : cases) {
    phystest::Reports().clear();
    GameObject* zone = Make("Zone", {0, 0});
    auto* u = Polygon(zone, {U_OUTLINE}, true);
    auto* zoneLog = zone->AddComponent<ReportLog>();
    GameObject* crate = Crate("Crate", {-9, c.y});
    auto* crateLog = crate->AddComponent<ReportLog>();
    // 10 units a second for 100 frames of 0.02 s is 20 units, from x = -9 to 11, well past the
    // right wall's outer face at 6.
    crate->GetComponent<Rigidbody2D>()->SetVelocity({10, 0});
    EXPECT_GE(u->shapeCount(), 3);
    Frames(100);
    EXPECT_EQ(zoneLog->Mine(), c.zone) << c.y;
    Lines crateSide;
    // Turns the zone's expected line into the crate's: "TriggerEnter Crate" is cut at the space
    // and becomes "TriggerEnter Zone".
    for (const std::string& s : c.zone) crateSide.push_back(s.substr(0, s.find(' ')) + " Zone");
    EXPECT_EQ(crateLog->Mine(), crateSide) << c.y;
    EXPECT_EQ(zoneLog->stays, 0);  // triggers have no stay reports
    Object::DestroyImmediate(zone);
    Object::DestroyImmediate(crate);
  }
}

TEST_F(ReportsTest, CollisionReportsOneEnterEveryStepStayAndOneExitAcrossShapes) {
  // One collider of two slabs meeting under the crate: two shapes, one pair.
  GameObject* floor = Make("Floor", {0, 0});
  // The slabs meet at x = 0, directly under the crate, which spans x = -0.5 to 0.5 and so rests on
  // both.
  auto* slabs =
      Polygon(floor, {{{-6, -1}, {0, -1}, {0, 0}, {-6, 0}}, {{0, -1}, {6, -1}, {6, 0}, {0, 0}}});
  auto* floorLog = floor->AddComponent<ReportLog>();
  GameObject* crate = Crate("Crate", {0, 0.6f});
  auto* crateLog = crate->AddComponent<ReportLog>();
  uint64_t enterStep = 0;
  crateLog->onCollisionEnter = [&](ReportLog&, const Collision2D&) {
    enterStep = world().stepCount();
  };
  EXPECT_EQ(slabs->shapeCount(), 2);

  Frames(40);
  ASSERT_GT(enterStep, 0u);
  // The entering step brings a stay as well, hence the + 1: an enter seen at count 5 and a count
  // of 40 now mean 36 stays.
  EXPECT_EQ(static_cast<uint64_t>(crateLog->stays), world().stepCount() - enterStep + 1);
  EXPECT_EQ(floorLog->stays, crateLog->stays);
  // Points from both shapes arrive together in the pair's report.
  EXPECT_GE(crateLog->lastStay.contactCount(), 3);
  // A Box2D manifold holds at most two points, so the three or more required above need both
  // slabs. The points must also reach nearly to both edges of the crate's underside, at -0.5 and
  // 0.5.
  float minX = 1e9f, maxX = -1e9f;
  for (const ContactPoint2D& p : crateLog->lastStay.contacts) {
    minX = std::min(minX, p.point.x);
    maxX = std::max(maxX, p.point.x);
  }
  EXPECT_LT(minX, -0.4f);
  EXPECT_GT(maxX, 0.4f);
  // In a report, collider is the receiver's own and otherCollider the partner's. The floor has no
  // body, so the crate sees a null otherRigidbody, while the floor sees the crate's body.
  EXPECT_EQ(crateLog->lastStay.collider.Get(), crate->GetComponent<BoxCollider2D>());
  EXPECT_EQ(crateLog->lastStay.otherCollider.Get(), slabs);
  EXPECT_EQ(crateLog->lastStay.otherRigidbody.Get(), nullptr);
  EXPECT_EQ(floorLog->lastStay.otherRigidbody.Get(), crate->GetComponent<Rigidbody2D>());

  Physics2D::SetGravity({0, 20});  // lift off
  Frames(40);
  EXPECT_EQ(crateLog->Mine(), (Lines{"CollisionEnter Floor", "CollisionExit Floor"}));
  EXPECT_EQ(floorLog->Mine(), (Lines{"CollisionEnter Crate", "CollisionExit Crate"}));
  // An exit carries no contact points, yet still names the collider that was left.
  EXPECT_TRUE(crateLog->lastExit.contacts.empty());
  EXPECT_EQ(crateLog->lastExit.otherCollider.Get(), slabs);
}

TEST_F(ReportsTest, NormalsPointFromTheOtherColliderTowardTheReceiver) {
  // A closed room; the crate rests against the wall that gravity points at.
  struct Wall {
    const char* name;
    Vector2 pos, size;
  };
  // Each wall is 1 thick and centred 3.5 from the origin, which puts its inner face at 3. The
  // crate comes to rest with its centre about 2.5 out.
  const Wall walls[] = {{"Bottom", {0, -3.5f}, {8, 1}},
                        {"Top", {0, 3.5f}, {8, 1}},
                        {"Left", {-3.5f, 0}, {1, 8}},
                        {"Right", {3.5f, 0}, {1, 8}}};
  std::vector<ReportLog*> logs;
  for (const Wall& w : walls) {
    GameObject* go = Make(w.name, w.pos);
    Box(go, w.size);
    // Filled in the order of walls, so a case's wall index serves for both.
    logs.push_back(go->AddComponent<ReportLog>());
  }
  GameObject* crate = Crate("Crate", {0, 0});
  auto* crateLog = crate->AddComponent<ReportLog>();
  struct Case {
    Vector2 gravity;
    int wall;  // index into walls
  };
  const Case cases[] = {{{0, -20}, 0}, {{20, 0}, 3}, {{0, 20}, 1}, {{-20, 0}, 2}};
  for (const Case& c : cases) {
    Physics2D::SetGravity(c.gravity);
    // Crossing the room is 5 units, which takes about 0.71 s at 20 units per second squared; 60
    // frames give 1.2 s.
    Frames(60);
    Vector2 down = c.gravity.Normalized();
    // In a corner the crate can touch two walls, so lastStay might belong to either; staysBy picks
    // the wall under test.
    const Collision2D& crateSide = crateLog->staysBy[walls[c.wall].name];
    ASSERT_GT(crateSide.contactCount(), 0);
    EXPECT_EQ(crateSide.gameObject->name(), walls[c.wall].name);
    for (const ContactPoint2D& p : crateSide.contacts) {
      // For the bottom wall, down is (0, -1), so the crate must see (0, 1), pointing from the wall
      // to itself. The wall's own report, checked below, has the opposite sign.
      EXPECT_NEAR(p.normal.x, -down.x, 1e-4f);
      EXPECT_NEAR(p.normal.y, -down.y, 1e-4f);
      // On the wall's inner face, 3 units from the centre.
      EXPECT_NEAR(Vector2::Dot(p.point, down), 3.0f, 0.03f);
    }
    const Collision2D& wallSide = logs[static_cast<size_t>(c.wall)]->staysBy["Crate"];
    ASSERT_GT(wallSide.contactCount(), 0);
    EXPECT_EQ(wallSide.gameObject.Get(), crate);
    for (const ContactPoint2D& p : wallSide.contacts) {
      EXPECT_NEAR(p.normal.x, down.x, 1e-4f);
      EXPECT_NEAR(p.normal.y, down.y, 1e-4f);
    }
  }
}

TEST_F(ReportsTest, DeactivatingDisablingOrDestroyingAColliderReportsExitToItsPartners) {
  enum class Action {
    DeactivateCrate,
    DisableCollider,
    DestroyCrate,
    DestroyCollider,
    DeactivateFloor
  };
  struct Case {
    Action action;
    // The lines each object's log must receive after the action. The crate's list is not compared
    // when its log was destroyed with it.
    Lines floor, zone, crate;
    bool comesBack;
  };
  // When only the floor goes, the zone hears nothing: in the two frames that follow the crate
  // falls about 0.024 units and is still well inside the zone, which spans y = -1 to 3.
  const Case cases[] = {
      {Action::DeactivateCrate,
       {"CollisionExit Crate"},
       {"TriggerExit Crate"},
       {"CollisionExit Floor", "TriggerExit Zone"},
       true},
      {Action::DisableCollider,
       {"CollisionExit Crate"},
       {"TriggerExit Crate"},
       {"CollisionExit Floor", "TriggerExit Zone"},
       true},
      {Action::DestroyCrate, {"CollisionExit Crate"}, {"TriggerExit Crate"}, {}, false},
      {Action::DestroyCollider,
       {"CollisionExit Crate"},
       {"TriggerExit Crate"},
       {"CollisionExit Floor", "TriggerExit Zone"},
       false},
      {Action::DeactivateFloor, {"CollisionExit Crate"}, {}, {"CollisionExit Floor"}, true},
  };
  for (const Case& c : cases) {
    int k = static_cast<int>(c.action);
    GameObject* floor = Floor();
    auto* floorLog = floor->AddComponent<ReportLog>();
    GameObject* zone = Make("Zone", {0, 1});
    Box(zone, {4, 4}, true);
    auto* zoneLog = zone->AddComponent<ReportLog>();
    GameObject* crate = Crate("Crate", {0, 0.6f});
    auto* crateLog = crate->AddComponent<ReportLog>();
    // Some actions destroy the crate, after which the raw pointers must not be used; the handles
    // tell whether the objects still exist.
    Handle<ReportLog> crateLogHandle(crateLog);
    Handle<GameObject> crateHandle(crate);
    Frames(20);
    ASSERT_EQ(Sorted(crateLog->Mine()), (Lines{"CollisionEnter Floor", "TriggerEnter Zone"})) << k;
    // Drops the enters, so that the lists compared below hold only what the action caused.
    phystest::Reports().clear();

    switch (c.action) {
      case Action::DeactivateCrate:
        crate->SetActive(false);
        break;
      case Action::DisableCollider:
        crate->GetComponent<BoxCollider2D>()->SetEnabled(false);
        break;
      case Action::DestroyCrate:
        Object::Destroy(crate);
        break;
      case Action::DestroyCollider:
        Object::Destroy(crate->GetComponent<BoxCollider2D>());
        break;
      case Action::DeactivateFloor:
        floor->SetActive(false);
        break;
    }
    Frames(2);
    EXPECT_EQ(floorLog->Mine(), c.floor) << k;
    EXPECT_EQ(zoneLog->Mine(), c.zone) << k;
    if (crateLogHandle) {
      EXPECT_EQ(Sorted(crateLog->Mine()), c.crate) << k;
      EXPECT_TRUE(crateLog->lastExit.contacts.empty()) << k;
    } else {
      // With the crate's log gone, the shared list is searched directly: a line that starts with
      // "Crate " would mean the destroyed object was still a receiver.
      for (const std::string& r : phystest::Reports())
        EXPECT_NE(r.rfind("Crate ", 0), 0u) << "delivered to a destroyed object: " << r;
    }

    if (c.comesBack) {
      phystest::Reports().clear();
      // All three switches are turned back on whichever action ran. This relies on comesBack being
      // false for both destroying actions, since the crate and its collider are used here.
      crate->SetActive(true);
      crate->GetComponent<BoxCollider2D>()->SetEnabled(true);
      floor->SetActive(true);
      Frames(2);
      EXPECT_EQ(floorLog->Mine(), (Lines{"CollisionEnter Crate"})) << k;
    }
    Object::DestroyImmediate(floor);
    Object::DestroyImmediate(zone);
    if (crateHandle) Object::DestroyImmediate(crate);
    // A frame runs before the clear, so that reports caused by this clean-up do not turn up in the
    // next case.
    Frames(1);
    phystest::Reports().clear();
  }
}

TEST_F(ReportsTest, HandlersMayDestroyOrChangeLayersDuringDelivery) {
  // 1. A handler destroys its own object: later components of that object hear nothing.
  {
    GameObject* floor = Floor();
    auto* floorLog = floor->AddComponent<ReportLog>();
    GameObject* crate = Crate("Crate", {0, 0.6f});
    auto* first = crate->AddComponent<ReportLog>();
    auto* second = crate->AddComponent<ReportLog>();
    // The log adds its own line before this hook runs, so the first component's report is
    // recorded. The second component has the same receiver name and would add an identical line,
    // which the count below would show as 2.
    first->onCollisionEnter = [](ReportLog& self, const Collision2D&) {
      Object::Destroy(self.gameObject());
    };
    Handle<ReportLog> secondHandle(second);
    Frames(10);
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(floorLog->Mine(), (Lines{"CollisionEnter Crate", "CollisionExit Crate"}));
    EXPECT_EQ(std::count(phystest::Reports().begin(), phystest::Reports().end(),
                         "Crate CollisionEnter Floor"),
              1);  // only the first component heard it
    Object::DestroyImmediate(floor);
    phystest::Reports().clear();
  }
  // 2. A trigger destroys what enters it at once.
  {
    GameObject* zone = Make("Zone", {0, 0});
    Box(zone, {2, 2}, true);
    auto* zoneLog = zone->AddComponent<ReportLog>();
    // The crate is destroyed while its own enter is being delivered, and the zone must still get
    // the matching exit with the crate's name.
    zoneLog->onTriggerEnter = [](ReportLog&, Collider2D& other) {
      Object::DestroyImmediate(other.gameObject());
    };
    GameObject* crate = Crate("Crate", {0, 3});
    Handle<GameObject> crateHandle(crate);
    crate->AddComponent<ReportLog>();
    // The crate's underside starts at 2.5 and the zone's top is at 1; falling 1.5 units takes
    // about 20 steps.
    Frames(30);
    EXPECT_FALSE(crateHandle);
    EXPECT_EQ(zoneLog->Mine(), (Lines{"TriggerEnter Crate", "TriggerExit Crate"}));
    Object::DestroyImmediate(zone);
    phystest::Reports().clear();
  }
  // 3. A handler moves its object to a layer that does not collide: the pair ends next step.
  {
    // Ignored before the crate is made, but without effect at first: floor and crate both start on
    // layer 0 and collide until the handler moves the crate to 9.
    Physics2D::IgnoreLayerCollision(0, 9);
    Floor();
    GameObject* crate = Crate("Crate", {0, 0.6f});
    auto* log = crate->AddComponent<ReportLog>();
    log->onCollisionEnter = [](ReportLog& self, const Collision2D&) {
      self.gameObject()->SetLayer(9);
    };
    Frames(30);
    EXPECT_EQ(log->Mine(), (Lines{"CollisionEnter Floor", "CollisionExit Floor"}));
    EXPECT_LT(crate->transform()->position().y, -1.0f);  // fell through
  }
}

TEST_F(ReportsTest, TheCollisionMatrixFiltersPairs) {
  // The pair is ignored before any contact, ignored during a contact, or ignored all along while
  // the crate only later moves to a layer it applies to.
  enum class When { Before, WhileResting, LayerChange };
  for (When when : {When::Before, When::WhileResting, When::LayerChange}) {
    int k = static_cast<int>(when);
    // The previous round left layers 8 and 9 ignoring each other, so the matrix is reset first and
    // gravity is set again after it.
    Physics2D::ResetSettings();
    Physics2D::SetGravity({0, -20});
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(8, 9));
    GameObject* floor = Floor("Floor", 20, 9);
    GameObject* crate = Crate("Crate", {0, 0.6f}, when == When::LayerChange ? 7 : 8);
    auto* log = crate->AddComponent<ReportLog>();
    if (when == When::Before) Physics2D::IgnoreLayerCollision(8, 9);
    if (when == When::LayerChange) Physics2D::IgnoreLayerCollision(8, 9);
    Frames(20);
    if (when == When::Before) {
      EXPECT_TRUE(log->Mine().empty()) << k;
      // Set as (8, 9) and read as (9, 8): the matrix is symmetric, and layer 8's mask lacks bit 9.
      EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(9, 8));
      EXPECT_EQ(Physics2D::GetLayerCollisionMask(8) & (1 << 9), 0);
    } else {
      EXPECT_EQ(log->Mine(), (Lines{"CollisionEnter Floor"})) << k;
      if (when == When::WhileResting)
        Physics2D::IgnoreLayerCollision(8, 9);
      else
        crate->SetLayer(8);
      Frames(20);
      EXPECT_EQ(log->Mine(), (Lines{"CollisionEnter Floor", "CollisionExit Floor"})) << k;
    }
    // A crate resting on the floor has its centre near 0.5, so a value below -0.5 shows that it
    // fell through in each of the three cases.
    EXPECT_LT(crate->transform()->position().y, -0.5f) << k;
    Object::DestroyImmediate(floor);
    Object::DestroyImmediate(crate);
    phystest::Reports().clear();
  }
}

}  // namespace

namespace {

class TeardownTest : public phystest::PhysicsTest {};

TEST_F(TeardownTest, UnloadingASceneDeliversNothingToItsObjects) {
  // Both orders: the partner that goes last must not hear of the first one going.
  for (bool floorFirst : {true, false}) {
    GameObject* floor = nullptr;
    GameObject* crate = nullptr;
    // The two are created in either order, so that the test does not depend on which partner is
    // torn down first.
    if (floorFirst) floor = Floor();
    crate = Crate("Crate", {0, 0.6f});
    if (!floorFirst) floor = Floor();
    floor->AddComponent<ReportLog>();
    crate->AddComponent<ReportLog>();
    GameObject* zone = Make("Zone", {0, 1});
    Box(zone, {4, 4}, true);
    zone->AddComponent<ReportLog>();
    // The gap under the crate is 0.1. Five steps move it 0.008, 0.016, 0.024, 0.032 and 0.04,
    // together 0.12, which is enough to reach the floor.
    Frames(5);
    ASSERT_EQ(phystest::Reports().size(), 4u);  // floor/crate and zone/crate, both ways
    phystest::Reports().clear();
    // The old scene goes with its objects, so floor and crate must not be used after this; the
    // next round builds in the new scene.
    scene = SceneManager::CreateEmptyScene("next");
    EXPECT_TRUE(phystest::Reports().empty()) << floorFirst;
  }
}

TEST_F(ReportsTest, TurningASolidIntoATriggerEndsTheContactAndStartsAnOverlap) {
  GameObject* floor = Floor();
  auto* floorLog = floor->AddComponent<ReportLog>();
  GameObject* crate = Crate("Crate", {0, 0.6f});
  Frames(20);
  EXPECT_EQ(floorLog->Mine(), (Lines{"CollisionEnter Crate"}));
  // Only the crate changes, yet the whole pair turns into an overlap, because one trigger is
  // enough. The order is compared unsorted: the collision must end before the trigger enter
  // arrives.
  crate->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
  Frames(2);
  EXPECT_EQ(floorLog->Mine(),
            (Lines{"CollisionEnter Crate", "CollisionExit Crate", "TriggerEnter Crate"}));
}

}  // namespace
