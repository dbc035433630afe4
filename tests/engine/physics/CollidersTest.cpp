#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"

using namespace engine;
using phystest::Outline;
using phystest::ReportLog;
using Lines = std::vector<std::string>;

namespace {

class CollidersTest : public phystest::PhysicsTest {};

void ExpectSize(const Bounds& b, Vector2 size, float tol = 1e-4f) {
  EXPECT_NEAR(b.size().x, size.x, tol);
  EXPECT_NEAR(b.size().y, size.y, tol);
}

TEST_F(CollidersTest, DegenerateShapesMakeNoShapeAndOneLogLineNamingTheObject) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::pair<std::string, Outline>> outlines = {
      {"TwoPoints", {{0, 0}, {1, 0}}},
      {"Collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"Repeated", {{1, 1}, {1, 1}, {1, 1}}},
      {"Sliver", {{0, 0}, {1, 0}, {2, 1e-7f}}},
      {"NotANumber", {{0, 0}, {1, 0}, {nan, 1}}},
      {"Empty", {}},
  };
  LogCapture log;
  std::vector<PolygonCollider2D*> bad;
  for (const auto& [name, outline] : outlines) {
    GameObject* go = Make(name, {0, 0});
    bad.push_back(Polygon(go, {outline}));
  }
  auto* flatBox = Box(Make("FlatBox", {0, 0}), {0, 1});
  auto* dot = Make("Dot", {0, 0})->AddComponent<CircleCollider2D>();
  dot->SetRadius(0);
  // Half good: the good outline still collides.
  auto* half =
      Polygon(Make("Half", {0, -1}), {{{-5, -1}, {5, -1}, {5, 0}, {-5, 0}}, {{0, 0}, {1, 1}}});
  GameObject* crate = Crate("Crate", {0, 3});

  Frames(60);
  for (auto* p : bad) EXPECT_EQ(p->shapeCount(), 0) << p->gameObject()->name();
  EXPECT_EQ(flatBox->shapeCount(), 0);
  EXPECT_EQ(dot->shapeCount(), 0);
  EXPECT_EQ(half->shapeCount(), 1);
  EXPECT_NEAR(crate->transform()->position().y, -0.5f, 0.05f);  // landed on the good outline
  for (const auto& [name, outline] : outlines) EXPECT_EQ(log.Count("] " + name + ": "), 1u) << name;
  EXPECT_EQ(log.Count("] FlatBox: "), 1u);
  EXPECT_EQ(log.Count("] Dot: "), 1u);
  EXPECT_EQ(log.Count("] Half: outline 1"), 1u);

  // Replacing a bad outline by another bad one says nothing more; a good one heals it.
  bad[0]->SetPath(0, {{0, 0}, {0, 0}, {0, 0}});
  Frames(2);
  EXPECT_EQ(log.Count("] TwoPoints: "), 1u);
  bad[0]->SetPath(0, {{0, 0}, {1, 0}, {0, 1}});
  EXPECT_EQ(bad[0]->shapeCount(), 1);
  EXPECT_EQ(Physics2D::OverlapCircle({0.2f, 0.2f}, 0.01f), bad[0]);
}

TEST_F(CollidersTest, ScaleChangesRebuildTheShapes) {
  GameObject* go = Make("Thing", {0, 0});
  auto* box = Box(go, {1, 1});
  ExpectSize(box->bounds(), {1, 1});
  go->transform()->SetLocalScale({2, 3, 1});
  Frames(1);
  ExpectSize(box->bounds(), {2, 3});
  go->transform()->SetLocalScale({-2, 3, 1});  // mirrored, as a biped facing left
  Frames(1);
  EXPECT_EQ(box->shapeCount(), 1);
  ExpectSize(box->bounds(), {2, 3});

  // A parent's scale reaches a child collider of a rigid body.
  GameObject* parent = Make("Parent", {10, 0});
  Body(parent, RigidbodyType2D::Kinematic);
  GameObject* child = Make("Child", {11, 0}, 0, parent->transform());
  auto* circle = child->AddComponent<CircleCollider2D>();
  ExpectSize(circle->bounds(), {1, 1});
  parent->transform()->SetLocalScale({2, 4, 1});
  Frames(1);
  ExpectSize(circle->bounds(), {4, 4});  // the larger axis
  EXPECT_NEAR(circle->bounds().center.x, 12.0f, 1e-4f);

  // Scale 0 is degenerate (logged once); back to 1 heals it.
  LogCapture log;
  go->transform()->SetLocalScale({0, 0, 1});
  Frames(2);
  EXPECT_EQ(box->shapeCount(), 0);
  EXPECT_EQ(log.Count("] Thing: "), 1u);
  go->transform()->SetLocalScale({1, 1, 1});
  Frames(1);
  EXPECT_EQ(box->shapeCount(), 1);
}

TEST_F(CollidersTest, AnEnlargedBodyStandsTaller) {
  Floor();
  GameObject* crate = Crate("Crate", {0, 1});
  Frames(60);
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.03f);
  crate->transform()->SetLocalScale({2, 2, 1});
  Frames(60);
  EXPECT_NEAR(crate->transform()->position().y, 1.0f, 0.03f);
}

TEST_F(CollidersTest, AMaterialChangedAtRunTimeTakesEffect) {
  Floor();
  GameObject* plain = Crate("Plain", {-3, 3});
  GameObject* bouncy = Crate("Bouncy", {3, 3});
  Frames(1);  // both have their shapes now
  bouncy->GetComponent<BoxCollider2D>()->SetMaterial({0.4f, 1.0f});
  float plainTop = 0, bouncyTop = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    if (i > 30) {  // after the first landing
      plainTop = std::max(plainTop, plain->transform()->position().y);
      bouncyTop = std::max(bouncyTop, bouncy->transform()->position().y);
    }
  }
  EXPECT_LT(plainTop, 0.6f);
  EXPECT_GT(bouncyTop, 1.5f);
}

TEST_F(CollidersTest, AnOutlineReplacedEveryStepTriggersLikeMovingWater) {
  Physics2D::SetGravity({0, 0});
  // The sleeper rests long enough for the simulation to put it to sleep.
  GameObject* sleeper = Crate("Sleeper", {0, 0});
  auto* sleeperLog = sleeper->AddComponent<ReportLog>();
  GameObject* water = Make("Water", {0, 0});
  auto* poly = Polygon(water, {}, true);
  auto* waterLog = water->AddComponent<ReportLog>();
  Frames(80);
  // A wavy blob sweeps from the left across the sleeper and away to the right.
  for (int frame = 0; frame < 120; ++frame) {
    float cx = -8.0f + 0.15f * frame;
    Outline blob;
    for (int i = 0; i < 24; ++i) {
      float a = 2 * Mathf::PI * i / 24;
      float r = 2.0f + 0.3f * std::sin(5 * a + 0.2f * frame);
      blob.push_back({cx + r * std::cos(a), r * std::sin(a)});
    }
    poly->SetPath(0, blob);
    Frames(1);
    ASSERT_GE(poly->shapeCount(), 1);
  }
  EXPECT_EQ(waterLog->Mine(), (Lines{"TriggerEnter Sleeper", "TriggerExit Sleeper"}));
  EXPECT_EQ(sleeperLog->Mine(), (Lines{"TriggerEnter Water", "TriggerExit Water"}));
  EXPECT_EQ(sleeper->transform()->position(), Vector3(0, 0, 0));  // triggers do not push
}

// A static trigger moved by its transform wakes what it reaches; whether anything sleeps is
// kept between steps, so a body that falls asleep while the trigger keeps moving elsewhere
// must still be woken when the trigger reaches it.
TEST_F(CollidersTest, AMovingTriggerWakesABodyThatFellAsleepWhileItMoved) {
  Physics2D::SetGravity({0, 0});
  GameObject* sleeper = Crate("Sleeper", {0, 0});
  auto* sleeperLog = sleeper->AddComponent<ReportLog>();
  GameObject* sweeper = Make("Sweeper", {-30, 0});
  Box(sweeper, {1, 1})->SetIsTrigger(true);
  // Moving far off from the first frame on, while the sleeper is still awake, until long
  // after it fell asleep; then across it.
  for (int frame = 0; frame < 160; ++frame) {
    float x = frame < 100 ? -30.0f + 0.01f * frame : -6.0f + 0.15f * (frame - 100);
    sweeper->transform()->SetPosition({x, 0, 0});
    Frames(1);
  }
  EXPECT_EQ(sleeperLog->Mine(), (Lines{"TriggerEnter Sweeper", "TriggerExit Sweeper"}));
}

TEST_F(CollidersTest, StaticCollidersFollowTheirTransform) {
  GameObject* post = Make("Post", {0, 0});
  auto* box = Box(post);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f), box);
  post->transform()->SetPosition({5, 5, 0});
  post->transform()->SetRotation(Quaternion::RollDeg(45));
  Frames(1);
  EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f), nullptr);
  EXPECT_EQ(Physics2D::OverlapCircle({5, 5.65f}, 0.05f), box);  // the turned box's top corner
  EXPECT_NEAR(box->bounds().size().x, std::sqrt(2.0f), 1e-4f);
  // Slides keep the turn, and a turn after a slide is not lost.
  for (float x : {6.0f, 7.0f, 8.0f}) {
    post->transform()->SetPosition({x, 5, 0});
    Frames(1);
    EXPECT_EQ(Physics2D::OverlapCircle({x, 5.65f}, 0.05f), box) << x;
  }
  post->transform()->SetRotation(Quaternion::RollDeg(0));
  Frames(1);
  EXPECT_EQ(Physics2D::OverlapCircle({8, 5.65f}, 0.05f), nullptr);
  EXPECT_EQ(Physics2D::OverlapCircle({8.45f, 5.45f}, 0.02f), box);  // the square's corner
  EXPECT_NEAR(box->bounds().size().x, 1.0f, 1e-4f);

  // A child's shape sits on its body in the body's frame: when game code slides and turns the
  // body, the child goes round with it, once and not twice.
  GameObject* arm = Make("Arm", {40, 0});
  Body(arm, RigidbodyType2D::Kinematic);
  auto* hand = Box(Make("Hand", {42, 0}, 0, arm->transform()), {0.5f, 0.5f});
  Frames(1);
  const std::pair<Vector2, float> poses[] = {
      {{41, 0}, 0}, {{41, 0}, 90}, {{40, 0}, 90}, {{40, 0}, 180}};
  for (auto [at, deg] : poses) {
    arm->transform()->SetPosition({at.x, at.y, 0});
    arm->transform()->SetRotation(Quaternion::RollDeg(deg));
    Frames(1);
    Vector2 want =
        at + Vector2{2 * std::cos(deg * Mathf::Deg2Rad), 2 * std::sin(deg * Mathf::Deg2Rad)};
    EXPECT_EQ(Physics2D::OverlapCircle(want, 0.05f), hand) << at.x << " " << deg;
  }

  // A child collider moves with its parent's rigid body and turns static without it.
  GameObject* parent = Crate("Parent", {20, 0});
  GameObject* child = Make("Child", {21, 0}, 0, parent->transform());
  auto* childBox = Box(child, {0.5f, 0.5f});
  auto* rb = parent->GetComponent<Rigidbody2D>();
  EXPECT_EQ(childBox->attachedRigidbody(), rb);
  Frames(10);
  EXPECT_NEAR(childBox->bounds().center.y, parent->transform()->position().y, 1e-4f);
  EXPECT_LT(childBox->bounds().center.y, -0.3f);
  rb->SetEnabled(false);
  Vector3 at = child->transform()->position();
  EXPECT_EQ(childBox->attachedRigidbody(), nullptr);
  Frames(10);
  EXPECT_NEAR(childBox->bounds().center.x, at.x, 1e-4f);
  EXPECT_NEAR(childBox->bounds().center.y, at.y, 1e-4f);

  // A collider finds a body that appears above it later, and loses it when moved away.
  GameObject* holder = Make("Holder", {30, 4}, 0);
  GameObject* rider = Make("Rider", {30, 4}, 0, holder->transform());
  auto* riderBox = Box(rider, {0.5f, 0.5f});
  Frames(2);
  EXPECT_EQ(riderBox->attachedRigidbody(), nullptr);
  auto* late = holder->AddComponent<Rigidbody2D>();
  Frames(20);
  EXPECT_EQ(riderBox->attachedRigidbody(), late);
  EXPECT_LT(riderBox->bounds().center.y, 3.5f) << "it falls with its new body";
  // Under the parent, whose body is switched off: static again.
  rider->transform()->SetParent(parent->transform(), true);
  Frames(2);
  EXPECT_EQ(riderBox->attachedRigidbody(), nullptr);
}

TEST_F(CollidersTest, OverlapCircleHonoursTheLayerMaskAndTriggers) {
  Box(Make("Ground", {0, 0}, 0));
  Box(Make("Biped", {3, 0}, 8));
  Box(Make("Water", {6, 0}, 4), {1, 1}, true);
  auto* comb =
      Polygon(Make("Comb", {9, 0}, 10),
              {{{-1, -1}, {1, -1}, {1, 1}, {0.5f, 1}, {0.5f, 0}, {-0.5f, 0}, {-0.5f, 1}, {-1, 1}}});
  Make("Off", {12, 0}, 0)->AddComponent<BoxCollider2D>();
  scene->Find("Off")->SetActive(false);

  struct Case {
    Vector2 at;
    int mask;
    const char* expected;  // null: nothing
  };
  const Case cases[] = {
      {{0, 0}, Physics2D::ALL_LAYERS, "Ground"},
      {{0, 0}, ~1, nullptr},
      {{3, 0}, 1 << 8, "Biped"},
      {{3, 0}, ~(1 << 8), nullptr},
      {{1.6f, 0}, Physics2D::ALL_LAYERS, nullptr},  // between them
      {{6, 0}, 1 << 4, "Water"},
      {{9, 0.5f}, Physics2D::ALL_LAYERS, nullptr},  // inside the notch
      {{9, -0.5f}, 1 << 10, "Comb"},
      {{12, 0}, Physics2D::ALL_LAYERS, nullptr},  // inactive
  };
  for (const Case& c : cases) {
    Collider2D* hit = Physics2D::OverlapCircle(c.at, 0.2f, c.mask);
    if (!c.expected)
      EXPECT_EQ(hit, nullptr) << c.at.x << " mask " << c.mask;
    else
      EXPECT_TRUE(hit && hit->gameObject()->name() == c.expected) << c.at.x << " mask " << c.mask;
  }
  Physics2D::SetQueriesHitTriggers(false);
  EXPECT_EQ(Physics2D::OverlapCircle({6, 0}, 0.2f), nullptr);
  Physics2D::SetQueriesHitTriggers(true);
  // A collider of several shapes is listed once.
  std::vector<Collider2D*> all = Physics2D::OverlapCircleAll({9, -0.5f}, 3.0f);
  EXPECT_EQ(std::count(all.begin(), all.end(), comb), 1);
  EXPECT_EQ(all.size(), 2u);  // and the water next to it
}

}  // namespace

// Copies of a template share the template's convex split; a changed outline must not reach a
// copy made before the change, and a copy made after it must not keep the old split.
TEST_F(CollidersTest, CopiesShareTheSplitOfTheOutlineTheyWereMadeWith) {
  const Outline ell = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
  const Outline bar = {{0, 0}, {4, 0}, {4, 1}, {0, 1}};
  GameObject* original = Make("Original", {100, 100});
  PolygonCollider2D* shape = Polygon(original, {ell});
  original->SetActive(false);

  auto copyAt = [&](Vector2 at) {
    GameObject* copy = Instantiate(original, Vector3(at), Quaternion::identity());
    copy->SetActive(true);
    return copy->GetComponent<PolygonCollider2D>();
  };
  PolygonCollider2D* before = copyAt({0, 0});
  shape->SetPath(0, bar);
  PolygonCollider2D* after = copyAt({10, 0});
  Frames(1);
  EXPECT_EQ(Physics2D::OverlapCircle({0.5f, 3.0f}, 0.01f), before) << "the arm of the L";
  EXPECT_EQ(Physics2D::OverlapCircle({10.5f, 3.0f}, 0.01f), nullptr) << "a bar has no arm";
  EXPECT_EQ(Physics2D::OverlapCircle({13.5f, 0.5f}, 0.01f), after);

  // Rebuilt from its split (a new scale), the earlier copy is still the L.
  before->transform()->SetLocalScale({2, 2, 1});
  Frames(1);
  EXPECT_EQ(Physics2D::OverlapCircle({1.0f, 6.0f}, 0.01f), before);
  EXPECT_EQ(Physics2D::OverlapCircle({6.0f, 1.0f}, 0.01f), before);
  EXPECT_EQ(Physics2D::OverlapCircle({6.0f, 6.0f}, 0.01f), nullptr);
}
