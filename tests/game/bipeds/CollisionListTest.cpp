#include <string>
#include <vector>

#include "SurfacesTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/bipeds/CollisionList.h"
#include "game/sandbox/Globals.h"

using engine::Vector2;
using game::CollisionList;

namespace {

class CollisionListTest : public surfacestest::SurfacesTest {
 protected:
  void SetUp() override {
    Load("contacts");
    list = Get<CollisionList>("Box");
  }
  std::vector<std::string> Touching() const {
    std::vector<std::string> out;
    for (const auto& entry : list->Collisions2D())
      out.push_back(entry.first ? entry.first->name() : "gone");
    return out;
  }
  engine::Collision2D Report(const std::string& other, Vector2 normal) {
    engine::Collision2D c;
    c.gameObject = scene->Find(other);
    engine::ContactPoint2D p;
    p.normal = normal;
    c.contacts.push_back(p);
    return c;
  }
  CollisionList* list = nullptr;
};

TEST_F(CollisionListTest, HoldsTheContactsOfTheLastPhysicsStep) {
  Frames(10);
  ASSERT_EQ(Touching(), std::vector<std::string>{"Floor"});
  const engine::Collision2D& floor = list->Collisions2D()[0].second;
  ASSERT_GT(floor.contactCount(), 0);
  EXPECT_NEAR(floor.GetContact(0).normal.y, 1.0f, 1e-3f) << "pointing from the floor to the box";
  EXPECT_EQ(list->LastListRefresh(), game::Globals::singleton()->PhysicsUpdateCount());

  // Slide into the wall while resting on the floor: both, in the order first reported.
  Get<engine::Rigidbody2D>("Box")->SetVelocity({20, 0});
  Frames(10);
  EXPECT_EQ(Touching(), (std::vector<std::string>{"Floor", "Wall"}));

  // Lifted clear: the contacts end and their records go.
  Get<engine::Rigidbody2D>("Box")->SetBodyType(engine::RigidbodyType2D::Kinematic);
  scene->Find("Box")->transform()->SetPosition({-5, 8, 0});
  Frames(3);
  EXPECT_TRUE(Touching().empty());
}

TEST_F(CollisionListTest, TheFirstReportOfAStepEmptiesTheList) {
  Frames(1);  // the box has not landed yet: this is driven by hand
  list->OnCollisionStay2D(Report("Floor", {0, 1}));
  list->OnCollisionStay2D(Report("Wall", {-1, 0}));
  list->OnCollisionStay2D(Report("Floor", {0, 0.5f}));  // replaces, keeps its place
  EXPECT_EQ(Touching(), (std::vector<std::string>{"Floor", "Wall"}));
  EXPECT_EQ(list->Collisions2D()[0].second.contacts[0].normal, Vector2(0, 0.5f));

  // Advance the physics-step count without contacts reaching the box.
  Get<engine::Rigidbody2D>("Box")->SetBodyType(engine::RigidbodyType2D::Kinematic);
  scene->Find("Box")->transform()->SetPosition({-5, 8, 0});
  Frames(1);
  list->OnCollisionStay2D(Report("Wall", {-1, 0}));
  EXPECT_EQ(Touching(), std::vector<std::string>{"Wall"});

  list->OnCollisionExit2D(Report("Floor", {0, 1}));  // not listed: nothing happens
  list->OnCollisionExit2D(Report("Wall", {0, 1}));
  EXPECT_TRUE(Touching().empty());
}

}  // namespace
