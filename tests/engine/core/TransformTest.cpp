#include "CoreTestSupport.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {

class TransformTest : public coretest::CoreTest {};

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
  Transform* p = scene->CreateGameObject("p")->transform();
  Transform* c = scene->CreateGameObject("c", p)->transform();
  p->SetLocalPosition({10, 0, 0});
  p->SetLocalRotation(Quaternion::RollDeg(90));
  p->SetLocalScale({2, 2, 1});
  c->SetLocalPosition({1, 0, 0});
  ExpectNear(c->position(), {10, 2, 0});
  ExpectNear(c->up(), {-1, 0, 0});
  ExpectNear(c->right(), {0, 1, 0});
  ExpectNear(p->InverseTransformPoint(c->position()), {1, 0, 0});
  ExpectNear(c->lossyScale(), {2, 2, 1});
  c->SetPosition({0, 0, 0});
  ExpectNear(c->localPosition(), {0, 5, 0});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseWhenAsked) {
  Transform* a = scene->CreateGameObject("a")->transform();
  Transform* b = scene->CreateGameObject("b")->transform();
  Transform* c = scene->CreateGameObject("c")->transform();
  a->SetPosition({5, 5, 0});
  a->SetRotation(Quaternion::RollDeg(-90));
  c->SetPosition({6, 5, 0});
  c->SetParent(a, true);
  ExpectNear(c->position(), {6, 5, 0});
  ExpectNear(c->localPosition(), {0, 1, 0});
  c->SetParent(b, false);
  ExpectNear(c->position(), {0, 1, 0});
  EXPECT_EQ(scene->roots().size(), 2u);
  EXPECT_EQ(b->childCount(), 1u);
  EXPECT_EQ(b->Find("c"), c);
  a->SetParent(c);
  c->SetParent(a);  // would make a cycle: refused
  EXPECT_EQ(c->parent(), b);
}

TEST_F(TransformTest, RotateInSelfAndWorldSpace) {
  Transform* t = scene->CreateGameObject("t")->transform();
  t->Rotate(Vector3{0, 0, 1}, 90, Space::Self);
  t->Rotate(Vector3{0, 0, 1}, 90, Space::World);
  EXPECT_NEAR(std::fabs(t->rotation().RollDegrees()), 180.0f, 1e-3f);
  Quaternion q = Quaternion::Euler(10, 20, 30);
  Vector3 e = q.EulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3f);
  EXPECT_NEAR(e.y, 20, 1e-3f);
  EXPECT_NEAR(e.z, 30, 1e-3f);
}

TEST_F(TransformTest, DeactivatedParentMakesNewChildrenInactive) {
  GameObject* p = scene->CreateGameObject("p");
  p->SetActive(false);
  GameObject* c = scene->CreateGameObject("c", p->transform());
  EXPECT_TRUE(c->activeSelf());
  EXPECT_FALSE(c->activeInHierarchy());
  p->SetActive(true);
  EXPECT_TRUE(c->activeInHierarchy());
}

}  // namespace
