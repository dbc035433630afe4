#include <bit>
#include <cstdint>
#include <iterator>
#include <random>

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

// The world values are kept between reads; every change on the chain above must reach them,
// and a kept value must be bit for bit the one the chain gives.
TEST_F(TransformTest, KeptWorldValuesFollowEveryChangeAbove) {
  Transform* a = scene->CreateGameObject("a")->transform();
  Transform* b = scene->CreateGameObject("b", a)->transform();
  Transform* c = scene->CreateGameObject("c", b)->transform();
  Transform* other = scene->CreateGameObject("other")->transform();
  b->SetLocalPosition({1.3f, -0.7f, 0});
  b->SetLocalRotation(Quaternion::RollDeg(33));
  c->SetLocalPosition({0.25f, 2, 0});
  c->SetLocalScale({1.5f, 0.5f, 1});
  other->SetLocalPosition({-4, 9, 0});
  other->SetLocalRotation(Quaternion::RollDeg(-90));
  uint64_t lastVersion = 0;
  auto expectExact = [&](const char* step) {
    SCOPED_TRACE(step);
    // Every step changes something at or above c: its kept version must notice.
    EXPECT_NE(c->version(), lastVersion);
    lastVersion = c->version();
    EXPECT_EQ(c->version(), lastVersion);
    Transform* up = c->parent();
    Vector3 p = c->position(), o = c->TransformPoint({0, 0, 0}), x = c->TransformPoint({1, 0, 0});
    Vector3 y = c->TransformPoint({0, 1, 0});
    EXPECT_EQ(p.x, up->TransformPoint(c->localPosition()).x);
    EXPECT_EQ(p.y, up->TransformPoint(c->localPosition()).y);
    const LocalToWorld2D& m = c->localToWorld2D();
    EXPECT_EQ(m.origin.x, o.x);
    EXPECT_EQ(m.origin.y, o.y);
    EXPECT_EQ(m.axisX.x, (x - o).x);
    EXPECT_EQ(m.axisX.y, (x - o).y);
    EXPECT_EQ(m.pointX.x, x.x);
    EXPECT_EQ(m.pointX.y, x.y);
    EXPECT_EQ(m.pointY.x, y.x);
    EXPECT_EQ(m.pointY.y, y.y);
    Quaternion r = c->rotation(), chain = (up->rotation() * c->localRotation()).Normalized();
    EXPECT_EQ(r.z, chain.z);
    EXPECT_EQ(r.w, chain.w);
  };
  expectExact("first read");
  // Read everything, then change the top of the chain: the reads below must follow.
  a->SetLocalPosition({10, 0, 0});
  expectExact("top moved");
  a->SetLocalRotation(Quaternion::RollDeg(90));
  expectExact("top turned");
  a->SetLocalScale({2, 2, 1});
  ExpectNear(c->lossyScale(), {3, 1, 1});
  expectExact("top scaled");
  // A change below a subtree that no one read since must still reach it.
  a->SetLocalPosition({11, 0, 0});
  a->SetLocalPosition({12, 0, 0});
  expectExact("top moved twice unread");
  b->SetLocalRotation(Quaternion::RollDeg(-15));
  expectExact("middle turned");
  c->SetParent(other, true);
  expectExact("re-parented, world kept");
  ExpectNear(c->lossyScale(), {3, 1, 1});
  other->SetPosition({0, 0, 0});
  expectExact("new parent moved");
}

// The kept 2D map walks the chain for three points at once; it must give exactly what
// TransformPoint gives, for any rotation (not only turns in the plane), scale and depth.
TEST_F(TransformTest, KeptMapIsTransformPointBitForBitOnAnyChain) {
  std::mt19937 rng(1607);
  std::uniform_real_distribution<float> any(-3.0f, 3.0f);
  for (int chain = 0; chain < 200; ++chain) {
    Transform* t = nullptr;
    const int depth = 1 + chain % 7;
    for (int d = 0; d < depth; ++d) {
      t = scene->CreateGameObject("t", t)->transform();
      t->SetLocalPosition({any(rng), any(rng), any(rng)});
      t->SetLocalRotation(Quaternion{any(rng), any(rng), any(rng), any(rng)});
      // Some levels scale negatively or flatten an axis.
      t->SetLocalScale({any(rng), chain % 5 == 0 ? 0.0f : any(rng), any(rng)});
    }
    SCOPED_TRACE(chain);
    const LocalToWorld2D& m = t->localToWorld2D();
    Vector3 o = t->TransformPoint({0, 0, 0}), x = t->TransformPoint({1, 0, 0}),
            y = t->TransformPoint({0, 1, 0});
    const float got[] = {m.origin.x, m.origin.y, m.z,       m.pointX.x, m.pointX.y,
                         m.pointY.x, m.pointY.y, m.axisX.x, m.axisY.y};
    const float want[] = {o.x, o.y, o.z, x.x, x.y, y.x, y.y, (x - o).x, (y - o).y};
    for (size_t i = 0; i < std::size(got); ++i)
      EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i])) << i;
  }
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
