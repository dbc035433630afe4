#include <box2d/b2_timer.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/runtime/Registry.h"

using namespace engine;
using phystest::Outline;

namespace {

class PhysicsWorldTest : public phystest::PhysicsTest {};

TEST_F(PhysicsWorldTest, FallingBodyLandsOnAConcaveFloorAndRests) {
  // A U-shaped floor: its inside is the top of the slab at y = 0, walls rise to y = 3.
  GameObject* floor = Make("Floor", {0, 0});
  auto* u =
      Polygon(floor, {{{-6, -1}, {6, -1}, {6, 3}, {5, 3}, {5, 0}, {-5, 0}, {-5, 3}, {-6, 3}}});
  GameObject* crate = Crate("Crate", {0.3f, 4});
  auto* rb = crate->GetComponent<Rigidbody2D>();
  EXPECT_GT(u->shapeCount(), 1);  // the concave outline is several convex shapes

  Frames(150);
  Vector3 p = crate->transform()->position();
  EXPECT_NEAR(p.x, 0.3f, 1e-3f);
  EXPECT_GE(p.y, 0.5f);  // half the box above the floor, on its skin
  EXPECT_LT(p.y, 0.53f);
  EXPECT_LT(rb->velocity().Magnitude(), 1e-2f);
  EXPECT_EQ(rb->position(), p.xy());  // the transform shows the body's pose
}

TEST_F(PhysicsWorldTest, TimeScaleZeroRunsNoStep) {
  GameObject* crate = Crate("Crate", {0, 5});
  crate->AddComponent<phystest::ReportLog>();
  Floor();
  Frames(3);
  uint64_t steps = world().stepCount();
  Vector3 before = crate->transform()->position();
  Time::SetTimeScale(0);
  Frames(200);
  EXPECT_EQ(world().stepCount(), steps);
  EXPECT_EQ(crate->transform()->position(), before);
  EXPECT_TRUE(phystest::Reports().empty());
  Time::SetTimeScale(1);
  Frames(1);
  EXPECT_EQ(world().stepCount(), steps + 1);
  EXPECT_LT(crate->transform()->position().y, before.y);
}

TEST_F(PhysicsWorldTest, GravityTurnedByQuarterTurnsKeepsItsLengthAndSurvivesSceneLoads) {
  // The world's gravity turns counter-clockwise with each +90 degree turn; bodies follow.
  const Vector2 expected[] = {{20, 0}, {0, 20}, {-20, 0}, {0, -20}};
  for (const Vector2& want : expected) {
    Vector3 g3 = Quaternion::RollDeg(90) * Vector3(Physics2D::gravity());
    Physics2D::SetGravity(g3.xy());
    Vector2 g = Physics2D::gravity();
    EXPECT_NEAR(g.x, want.x, 1e-4f);
    EXPECT_NEAR(g.y, want.y, 1e-4f);
    EXPECT_NEAR(g.Magnitude(), 20.0f, 1e-4f);

    GameObject* probe = Crate("Probe", {0, 0});
    Frames(5);
    Vector2 v = probe->GetComponent<Rigidbody2D>()->velocity();
    EXPECT_NEAR(v.x, want.x * 0.1f, 1e-3f);  // five steps of 0.02 s
    EXPECT_NEAR(v.y, want.y * 0.1f, 1e-3f);
    Object::DestroyImmediate(probe);
  }
  // A global setting: a new scene's world uses it too.
  Physics2D::SetGravity({-20, 0});
  scene = SceneManager::CreateEmptyScene("next");
  GameObject* probe = Crate("Probe", {0, 0});
  Frames(5);
  EXPECT_NEAR(probe->GetComponent<Rigidbody2D>()->velocity().x, -2.0f, 1e-3f);
}

TEST_F(PhysicsWorldTest, KinematicBodyFollowsItsTransformAndPushesWhatItMeets) {
  Physics2D::SetGravity({0, 0});
  GameObject* machine = Make("Machine", {-2, 0});
  auto* kin = Body(machine, RigidbodyType2D::Kinematic);
  Box(machine);
  GameObject* crate = Crate("Crate", {0, 0});
  for (int i = 0; i < 80; ++i) {
    machine->transform()->Translate({0.05f, 0, 0}, Space::World);
    Frames(1);
    Vector2 t = machine->transform()->position().xy();
    EXPECT_NEAR(kin->position().x, t.x, 1e-4f);  // placed exactly on its transform
    EXPECT_NEAR(kin->position().y, t.y, 1e-4f);
  }
  EXPECT_NEAR(machine->transform()->position().x, 2.0f, 1e-4f);
  float crateX = crate->transform()->position().x;
  EXPECT_GT(crateX, 2.9f);  // pushed ahead of the machine, not overlapped
  // Once the transform stops, so does the body.
  Frames(3);
  EXPECT_EQ(kin->velocity(), Vector2(0, 0));
}

TEST_F(PhysicsWorldTest, MovedDynamicBodyJumpsThereAndKeepsItsVelocity) {
  Physics2D::SetGravity({0, 0});
  GameObject* crate = Crate("Crate", {0, 0});
  auto* rb = crate->GetComponent<Rigidbody2D>();
  rb->SetVelocity({5, 0});
  Frames(2);
  crate->transform()->SetPosition({10, 10, 0});
  Frames(1);
  EXPECT_NEAR(rb->position().x, 10.1f, 1e-4f);
  EXPECT_NEAR(rb->position().y, 10.0f, 1e-4f);
  EXPECT_NEAR(rb->velocity().x, 5.0f, 1e-4f);
  // Turning the transform turns the body too.
  crate->transform()->SetRotation(Quaternion::RollDeg(90));
  Frames(1);
  EXPECT_NEAR(rb->rotation(), 90.0f, 1e-3f);
}

// Where its object stands while the frame is drawn (the GUI pass runs between the pictures).
class DrawnProbe : public engine::Component {
  QT_COMPONENT(DrawnProbe, engine::Component)

 public:
  std::vector<float> xs;
  void OnGUI() override { xs.push_back(transform()->position().x); }
};
QT_TEST_COMPONENT(DrawnProbe)

TEST_F(PhysicsWorldTest, AnInterpolatingBodyIsDrawnBetweenStepsAndSimulatedExactly) {
  Physics2D::SetGravity({0, 0});
  GameObject* smooth = Crate("Smooth", {0, 0});
  GameObject* plain = Crate("Plain", {0, 3});
  auto* rb = smooth->GetComponent<Rigidbody2D>();
  rb->SetInterpolation(RigidbodyInterpolation2D::Interpolate);
  auto* probe = smooth->AddComponent<DrawnProbe>();
  for (GameObject* go : {smooth, plain}) go->GetComponent<Rigidbody2D>()->SetVelocity({3, 0});
  // Frames at 60 a second over steps at 50: the pose jumps 0.06 or stands still, the picture
  // moves 0.05 each frame.
  for (int i = 0; i < 30; ++i) {
    engine::Engine::instance().RunFrame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(smooth->transform()->position().x, rb->position().x) << "the exact step";
    EXPECT_FLOAT_EQ(smooth->transform()->position().x, plain->transform()->position().x);
  }
  ASSERT_EQ(probe->xs.size(), 30u);
  for (size_t i = 12; i < probe->xs.size(); ++i)
    EXPECT_NEAR(probe->xs[i] - probe->xs[i - 1], 0.05f, 2e-3f) << "frame " << i;
  EXPECT_NEAR(rb->drawnPosition().x, probe->xs.back(), 1e-5f);
  // Moved by game code it is drawn, and stays, where it was put.
  smooth->transform()->SetPosition({10, 0, 0});
  EXPECT_EQ(rb->drawnPosition().x, 10.0f);
  engine::Engine::instance().RunFrame(1.0f / 60.0f);
  EXPECT_GE(probe->xs.back(), 10.0f);
  Frames(1);
  EXPECT_GT(rb->position().x, 10.0f);
}

TEST_F(PhysicsWorldTest, ConstraintsFreezeTheirAxes) {
  Physics2D::SetGravity({0, 0});
  struct Case {
    RigidbodyConstraints2D constraints;
    bool xMoves, yMoves, turns;
  };
  const Case cases[] = {
      {RigidbodyConstraints2D::None, true, true, true},
      {RigidbodyConstraints2D::FreezePositionX, false, true, true},
      {RigidbodyConstraints2D::FreezePositionY, true, false, true},
      {RigidbodyConstraints2D::FreezeRotation, true, true, false},
      {RigidbodyConstraints2D::FreezeAll, false, false, false},
  };
  for (const Case& c : cases) {
    GameObject* go = Crate("Crate", {0, 0});
    auto* rb = go->GetComponent<Rigidbody2D>();
    rb->SetConstraints(c.constraints);
    rb->SetVelocity({3, 3});
    rb->SetAngularVelocity(90);
    Frames(10);
    Vector3 p = go->transform()->position();
    int k = static_cast<int>(c.constraints);
    EXPECT_EQ(std::fabs(p.x) > 0.1f, c.xMoves) << k;
    EXPECT_EQ(std::fabs(p.y) > 0.1f, c.yMoves) << k;
    EXPECT_EQ(std::fabs(rb->rotation()) > 1.0f, c.turns) << k;
    Object::DestroyImmediate(go);
  }
}

TEST_F(PhysicsWorldTest, NonFiniteValuesAreRefusedAndTheBodyKeepsItsState) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Physics2D::SetGravity({0, 0});
  GameObject* crate = Crate("Crate", {1, 2});
  auto* rb = crate->GetComponent<Rigidbody2D>();
  rb->SetVelocity({1, 0});
  LogCapture log;
  rb->SetVelocity({nan, 0});
  rb->SetAngularVelocity(inf);
  Physics2D::SetGravity({0, nan});
  EXPECT_EQ(rb->velocity(), Vector2(1, 0));
  EXPECT_EQ(rb->angularVelocity(), 0.0f);
  EXPECT_EQ(Physics2D::gravity(), Vector2(0, 0));
  EXPECT_EQ(log.Count("refused non-finite"), 3u);

  crate->transform()->SetPosition({nan, 5, 0});
  Frames(1);
  EXPECT_EQ(log.Count("Crate: refused non-finite position"), 1u);
  // The body went on from where it was, and its transform shows that again.
  EXPECT_NEAR(rb->position().x, 1.02f, 1e-4f);
  EXPECT_NEAR(crate->transform()->position().x, 1.02f, 1e-4f);
  EXPECT_NEAR(crate->transform()->position().y, 2.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, DragGravityScaleAndMassShapeTheMotion) {
  GameObject* plain = Crate("Plain", {0, 0});
  GameObject* floating = Crate("Floating", {5, 0});
  GameObject* dragged = Crate("Dragged", {10, 0});
  floating->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  dragged->GetComponent<Rigidbody2D>()->SetDrag(5);
  Frames(10);
  float vPlain = plain->GetComponent<Rigidbody2D>()->velocity().y;
  EXPECT_NEAR(vPlain, -4.0f, 1e-3f);
  EXPECT_EQ(floating->GetComponent<Rigidbody2D>()->velocity(), Vector2(0, 0));
  float vDragged = dragged->GetComponent<Rigidbody2D>()->velocity().y;
  EXPECT_LT(vDragged, 0.0f);
  EXPECT_GT(vDragged, vPlain * 0.9f);

  // Momentum is shared by mass in a head-on hit.
  Physics2D::SetGravity({0, 0});
  GameObject* light = Crate("Light", {-3, 20});
  GameObject* heavy = Crate("Heavy", {3, 20});
  auto* l = light->GetComponent<Rigidbody2D>();
  auto* h = heavy->GetComponent<Rigidbody2D>();
  LogCapture log;
  h->SetMass(0);  // refused
  EXPECT_EQ(log.Count("refused mass"), 1u);
  h->SetMass(3);
  l->SetVelocity({6, 0});
  Frames(80);
  float momentum = l->velocity().x * 1 + h->velocity().x * 3;
  EXPECT_NEAR(momentum, 6.0f, 1e-2f);
  EXPECT_GT(h->velocity().x, 0.5f);
}

TEST_F(PhysicsWorldTest, ABodyThatIsNotSimulatedNeitherMovesNorTouches) {
  GameObject* floor = Floor();
  auto* floorLog = floor->AddComponent<phystest::ReportLog>();
  GameObject* crate = Crate("Crate", {0, 0.6f});
  auto* rb = crate->GetComponent<Rigidbody2D>();
  Frames(20);
  rb->SetSimulated(false);
  rb->SetVelocity({0, -5});
  Vector3 at = crate->transform()->position();
  Frames(20);
  EXPECT_EQ(crate->transform()->position(), at);
  EXPECT_EQ(floorLog->Mine(),
            (std::vector<std::string>{"CollisionEnter Crate", "CollisionExit Crate"}));
  EXPECT_EQ(Physics2D::OverlapCircle(at.xy(), 0.1f), nullptr);
  // Moved by game code meanwhile (as a projectile turned about its stick point), then resumed.
  crate->transform()->SetPosition({0, 3, 0});
  Frames(1);
  EXPECT_NEAR(rb->position().y, 3.0f, 1e-5f);
  rb->SetSimulated(true);
  Frames(40);
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.03f);
  EXPECT_EQ(floorLog->Mine().back(), "CollisionEnter Crate");
}

TEST_F(PhysicsWorldTest, CopiesMakeTheirOwnBodiesAndTemplatesOwnNone) {
  GameObject* tmpl = AssetDatabase::LoadTemplate("templates/crate.json");
  ASSERT_NE(tmpl, nullptr);
  auto* trb = tmpl->GetComponent<Rigidbody2D>();
  ASSERT_NE(trb, nullptr);
  EXPECT_EQ(trb->bodyType(), RigidbodyType2D::Dynamic);
  EXPECT_EQ(trb->constraints(), RigidbodyConstraints2D::FreezeRotation);
  EXPECT_EQ(trb->collisionDetection(), CollisionDetectionMode2D::Continuous);
  EXPECT_FLOAT_EQ(trb->gravityScale(), 0.5f);
  auto* tbox = tmpl->GetComponent<BoxCollider2D>();
  EXPECT_EQ(tbox->size(), Vector2(2, 1));
  EXPECT_FLOAT_EQ(tbox->material().friction, 0.0f);
  EXPECT_EQ(tbox->shapeCount(), 0);  // templates never simulate
  auto* sensor = tmpl->transform()->Find("Sensor")->gameObject()->GetComponent<PolygonCollider2D>();
  ASSERT_NE(sensor, nullptr);
  EXPECT_TRUE(sensor->isTrigger());
  EXPECT_EQ(sensor->offset(), Vector2(0.5f, 0));
  ASSERT_EQ(sensor->pathCount(), 1);
  EXPECT_EQ(sensor->GetPath(0).size(), 5u);
  EXPECT_FLOAT_EQ(sensor->gameObject()->GetComponent<CircleCollider2D>()->radius(), 0.25f);
  EXPECT_EQ(Physics2D::OverlapCircle(tmpl->transform()->position().xy(), 0.5f), nullptr);

  GameObject* a = Instantiate(tmpl, Vector3{0, 10, 0}, Quaternion{});
  GameObject* b = Instantiate(a, Vector3{10, 10, 0}, Quaternion{});
  EXPECT_EQ(a->GetComponent<BoxCollider2D>()->shapeCount(), 1);
  EXPECT_EQ(b->GetComponent<BoxCollider2D>()->shapeCount(), 1);
  // The child's colliders move with the copy's body; the concave outline is split.
  auto* copySensor =
      b->transform()->Find("Sensor")->gameObject()->GetComponent<PolygonCollider2D>();
  EXPECT_EQ(copySensor->attachedRigidbody(), b->GetComponent<Rigidbody2D>());
  EXPECT_EQ(copySensor->shapeCount(), 2);
  EXPECT_NEAR(copySensor->bounds().center.x, 10.5f, 1e-4f);
  Object::DestroyImmediate(a);
  Frames(10);
  // The copy falls on its own (gravity scale 0.5) after the original is gone.
  EXPECT_NEAR(b->GetComponent<Rigidbody2D>()->velocity().y, -2.0f, 1e-3f);
  EXPECT_EQ(Physics2D::OverlapCircle({10, b->transform()->position().y}, 0.1f),
            b->GetComponent<BoxCollider2D>());
}

}  // namespace

namespace {

class PhysicsWorldKeptTest : public phystest::PhysicsTest {};

TEST_F(PhysicsWorldKeptTest, AKeptObjectStaysInItsWorldAndOutlivesIt) {
  // A crate kept across a scene load goes on falling in the world it joined, and leaves that
  // world when it goes; when the world goes first, the crate is left without a body.
  GameObject* crate = Crate("Kept", {0, 5});
  crate->DontDestroyOnLoad();
  Rigidbody2D* rb = crate->GetComponent<Rigidbody2D>();
  auto* box = crate->GetComponent<BoxCollider2D>();
  Frames(5);
  ASSERT_NE(PhysicsWorld::Holding(*rb), nullptr);
  EXPECT_EQ(PhysicsWorld::Holding(*box), PhysicsWorld::Holding(*rb));
  EXPECT_EQ(box->shapeCount(), 1);
  EXPECT_LT(rb->velocity().y, 0.0f);

  scene = SceneManager::CreateEmptyScene("next");  // the first scene and its world go
  EXPECT_EQ(PhysicsWorld::Holding(*rb), nullptr);
  EXPECT_EQ(box->shapeCount(), 0);
  Handle<GameObject> kept(crate);
  ASSERT_TRUE(kept);
  Object::DestroyImmediate(crate);
  EXPECT_FALSE(kept);
}

}  // namespace

TEST(PhysicsStepTiming, BoxTwoDsOwnTimerReadsNoClock) {
  // Nothing reads Box2D's step profile, so the engine gives it a timer that reads no clock;
  // a link that brought back the library's own (a static Box2D, a symbolic build) shows here.
  b2Timer timer;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
  while (std::chrono::steady_clock::now() < until) {
  }
  EXPECT_EQ(timer.GetMilliseconds(), 0.0f);
}
