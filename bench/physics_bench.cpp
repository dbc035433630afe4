// One physics step of a scene the size of a game window, through the engine's components and
// written directly against Box2D, so the engine's overhead can be read as a ratio.
//
// The scene: three chambers whose walls are 32 static triangles each, one biped (a box that sets
// its own velocity every step), two kinematic machines moved through their transforms, 20
// projectiles bouncing around and one water trigger whose wavy outline is replaced every step.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchMain.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/ConvexDecomposition.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/runtime/Registry.h"

using namespace engine;

namespace {

// Both versions advance by this step, and RawScene also divides by it to turn a machine's distance
// into a velocity. With 50 warm-up steps and 3000 timed ones, a run covers 3050 * 0.02 = 61
// simulated seconds.
constexpr float DT = 0.02f;
// A room is 20 wide with a one-unit wall on either side, so at this spacing neighbours touch
// without overlapping: the right wall of the room at 0 spans x 10 to 11, the left wall of the room
// at 22 spans 11 to 12.
constexpr float CHAMBER_SPACING = 22.0f;
constexpr int PROJECTILES = 20;

using Outline = std::vector<Vector2>;

/// The four walls of a 20 x 20 room centred at `cx`, each a strip one unit thick cut into
/// triangles, as a split chamber outline would be.
std::vector<Outline> ChamberTriangles(float cx) {
  std::vector<Outline> tris;
  const int segments = 4;
  // The step is 5, so `a` takes -10, -5, 0 and 5. Each pass adds two triangles for each of the
  // four walls, 32 in all.
  const float h = 10.0f, step = 2 * h / segments;
  for (int i = 0; i < segments; ++i) {
    float a = -h + step * i, b = a + step;
    // floor (inner face y = -h), ceiling (y = h), left (x = -h), right (x = h)
    tris.push_back({{cx + a, -h - 1}, {cx + b, -h - 1}, {cx + b, -h}});
    // Shares the diagonal from (a, -h - 1) to (b, -h) with the triangle before it. Both wind
    // counter-clockwise, and so do the pairs for the other walls.
    tris.push_back({{cx + a, -h - 1}, {cx + b, -h}, {cx + a, -h}});
    tris.push_back({{cx + a, h}, {cx + b, h}, {cx + b, h + 1}});
    tris.push_back({{cx + a, h}, {cx + b, h + 1}, {cx + a, h + 1}});
    tris.push_back({{cx - h - 1, a}, {cx - h, a}, {cx - h, b}});
    tris.push_back({{cx - h - 1, a}, {cx - h, b}, {cx - h - 1, b}});
    tris.push_back({{cx + h, a}, {cx + h + 1, a}, {cx + h + 1, b}});
    tris.push_back({{cx + h, a}, {cx + h + 1, b}, {cx + h, b}});
  }
  return tris;
}

// An ellipse-like ring around (4, -6) with four bumps that travel as `t` grows. The radius stays
// between 2.6 and 3.4, so the outline never crosses itself, and the point count is fixed at 24;
// only the positions change from step to step.
Outline WaterOutline(float t) {
  Outline o;
  const int n = 24;
  for (int i = 0; i < n; ++i) {
    float a = 2 * Mathf::PI * i / n;
    float r = 3.0f + 0.4f * std::sin(4 * a + 3 * t);
    o.push_back({4 + r * std::cos(a), -6 + 0.6f * r * std::sin(a)});
  }
  return o;
}

// Returns the start position and writes the start velocity, of speed 8, to `velocity`. Even
// indices go to the room at 22 and odd ones to the room at 44, in a grid five wide and four high.
// For i = 7 that is x = 44 - 6 + 2 * 3 = 44 and y = -6 + 1 * 3 = -3.
Vector2 ProjectileStart(int i, Vector2& velocity) {
  float a = 0.7f + 2.399f * i;  // golden-angle spread, the same in both versions
  velocity = {8 * std::cos(a), 8 * std::sin(a)};
  float cx = CHAMBER_SPACING * (1 + i % 2);
  return {cx - 6 + (i % 5) * 3.0f, -6 + (i / 5) * 3.0f};
}

// Machine 0 swings between x = -9 and -3, machine 1 between -1 and 5. At this height the
// one-unit-high box ends at y = -8, above the top of a landed biped at -9, so the biped can pass
// below.
Vector2 MachineTarget(int k, float t) {
  return {-6.0f + 8.0f * k + 3.0f * std::sin(2 * t + k), -7.5f};
}

// Reverses direction every pi seconds, about 157 steps. At speed 4 that is time for 12.6 units, so
// the biped also spends steps pressed against a wall. The constant -10 replaces whatever gravity
// added and holds it to the floor.
Vector2 BipedVelocity(float t) {
  return {std::sin(t) > 0 ? 4.0f : -4.0f, -10.0f};
}

// ---------------------------------------------------------------------------------------------
// Through the engine.

/// What a biped's contact list does: keeps the last report of each step.
class ContactKeeper : public Component {
  QT_COMPONENT(ContactKeeper, Component)

 public:
  int points = 0;
  bool submerged = false;
  // A running total that nothing resets between steps, like `points` in RawScene.
  void OnCollisionStay2D(const Collision2D& c) override { points += c.contactCount(); }
  void OnTriggerEnter2D(Collider2D&) override { submerged = true; }
  void OnTriggerExit2D(Collider2D&) override { submerged = false; }
};
QT_TEST_COMPONENT(ContactKeeper)

struct EngineScene {
  Scene* scene = nullptr;
  PhysicsWorld* world = nullptr;
  Rigidbody2D* biped = nullptr;
  Transform* machines[2] = {};
  // Stays null in the small scene; Step() tests it to decide whether there are machines and water
  // to move.
  PolygonCollider2D* water = nullptr;
  Outline outline;
  float t = 0;

  // The engine's state is shared by the whole process, so it is reset before the scene is built,
  // and every run starts from the same point. Without `full` there is only one room and the biped.
  explicit EngineScene(bool full) {
    Log::SetEchoToStderr(false);
    SceneManager::UnloadAll();
    Lifecycle::ResetAll();
    Time::Reset();
    Physics2D::ResetSettings();
    Physics2D::SetGravity({0, -20});
    scene = SceneManager::CreateEmptyScene("bench");
    world = &scene->System<PhysicsWorld>();
    for (int k = 0; k < (full ? 3 : 1); ++k) {
      GameObject* chamber = scene->CreateGameObject("Chamber");
      chamber->AddComponent<PolygonCollider2D>()->SetPaths(ChamberTriangles(CHAMBER_SPACING * k));
    }
    GameObject* b = scene->CreateGameObject("Biped");
    b->SetLayer(8);
    b->transform()->SetPosition({0, -8, 0});
    biped = b->AddComponent<Rigidbody2D>();
    biped->SetConstraints(RigidbodyConstraints2D::FreezeRotation);
    auto* bipedBox = b->AddComponent<BoxCollider2D>();
    bipedBox->SetSize({0.8f, 1.0f});
    bipedBox->SetMaterial({0.0f, 0.0f});
    b->AddComponent<ContactKeeper>();
    if (!full) return;
    for (int k = 0; k < 2; ++k) {
      GameObject* m = scene->CreateGameObject("Machine");
      m->SetLayer(10);
      m->transform()->SetPosition(MachineTarget(k, 0));
      m->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
      m->AddComponent<BoxCollider2D>()->SetSize({2, 1});
      machines[k] = m->transform();
    }
    for (int i = 0; i < PROJECTILES; ++i) {
      Vector2 v;
      Vector2 p = ProjectileStart(i, v);
      GameObject* go = scene->CreateGameObject("Projectile");
      go->SetLayer(9);
      go->transform()->SetPosition(p);
      auto* rb = go->AddComponent<Rigidbody2D>();
      rb->SetGravityScale(0);
      // The counterpart of `bullet` in RawScene; both versions need the same setting to compare
      // equal work.
      rb->SetCollisionDetection(CollisionDetectionMode2D::Continuous);
      rb->SetVelocity(v);
      auto* box = go->AddComponent<BoxCollider2D>();
      box->SetSize({0.4f, 0.15f});
      box->SetMaterial({0.0f, 1.0f});
    }
    GameObject* w = scene->CreateGameObject("Water");
    w->SetLayer(4);
    water = w->AddComponent<PolygonCollider2D>();
    water->SetIsTrigger(true);
    water->SetPath(0, WaterOutline(0));
  }
  ~EngineScene() {
    SceneManager::UnloadAll();
    Lifecycle::ResetAll();
  }

  void Step() {
    t += DT;
    biped->SetVelocity(BipedVelocity(t));
    if (water) {
      for (int k = 0; k < 2; ++k) machines[k]->SetPosition(MachineTarget(k, t));
      outline = WaterOutline(t);
      water->SetPath(0, outline);
    }
    world->FixedStep(DT);
  }
};

// ---------------------------------------------------------------------------------------------
// Straight on Box2D, doing the same work a game would: the same shapes, the machines driven
// toward their targets, the water's outline split and its fixtures reshaped, and the touching
// contacts read back every step.

struct RawScene {
  b2World world{b2Vec2(0, -20)};
  b2Body* biped = nullptr;
  b2Body* machines[2] = {};
  b2Body* water = nullptr;
  // After ReshapeWater(), entry i carries the shape of pieces[i]. The fixtures belong to the water
  // body, so these are borrowed pointers.
  std::vector<b2Fixture*> waterFixtures;
  std::vector<b2Body*> dynamics;
  std::vector<Outline> pieces;
  std::vector<Vector2> positions;
  int points = 0;
  float t = 0;
  bool full;

  explicit RawScene(bool full_) : full(full_) {
    for (int k = 0; k < (full ? 3 : 1); ++k) {
      b2BodyDef def;
      b2Body* chamber = world.CreateBody(&def);
      for (const Outline& tri : ChamberTriangles(CHAMBER_SPACING * k)) {
        b2Vec2 v[3] = {{tri[0].x, tri[0].y}, {tri[1].x, tri[1].y}, {tri[2].x, tri[2].y}};
        // CreateFixture() clones the shape, so a local one is enough.
        b2PolygonShape s;
        s.Set(v, 3);
        b2FixtureDef fd;
        fd.shape = &s;
        fd.density = 1;
        fd.friction = 0.4f;  // the engine's default material
        chamber->CreateFixture(&fd);
      }
    }
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = {0, -8};
    bd.fixedRotation = true;
    biped = world.CreateBody(&bd);
    b2PolygonShape box;
    // SetAsBox() takes half extents: this is the 0.8 by 1.0 box of the engine version.
    box.SetAsBox(0.4f, 0.5f);
    b2FixtureDef bf;
    bf.shape = &box;
    bf.density = 1;
    bf.friction = 0;
    biped->CreateFixture(&bf);
    dynamics.push_back(biped);
    if (!full) return;
    for (int k = 0; k < 2; ++k) {
      b2BodyDef md;
      md.type = b2_kinematicBody;
      Vector2 p = MachineTarget(k, 0);
      md.position = {p.x, p.y};
      machines[k] = world.CreateBody(&md);
      b2PolygonShape s;
      s.SetAsBox(1, 0.5f);
      b2FixtureDef mf;
      mf.shape = &s;
      mf.density = 1;
      mf.friction = 0.4f;
      machines[k]->CreateFixture(&mf);
    }
    for (int i = 0; i < PROJECTILES; ++i) {
      Vector2 v;
      Vector2 p = ProjectileStart(i, v);
      b2BodyDef pd;
      pd.type = b2_dynamicBody;
      pd.position = {p.x, p.y};
      pd.linearVelocity = {v.x, v.y};
      pd.gravityScale = 0;
      pd.bullet = true;
      b2Body* body = world.CreateBody(&pd);
      b2PolygonShape s;
      s.SetAsBox(0.2f, 0.075f);
      b2FixtureDef fd;
      fd.shape = &s;
      fd.density = 1;
      fd.friction = 0;
      fd.restitution = 1;
      body->CreateFixture(&fd);
      dynamics.push_back(body);
    }
    b2BodyDef wd;
    water = world.CreateBody(&wd);
    ReshapeWater(WaterOutline(0));
  }

  // Fits the sensor fixtures to the new outline, reusing as many as it can. With 11 fixtures and 9
  // pieces, nine are rewritten and two destroyed; with 9 and 11, two are created. The first call
  // finds no fixtures and creates them all.
  void ReshapeWater(const Outline& outline) {
    ConvexDecomposition::Split(outline, pieces);
    size_t keep = std::min(pieces.size(), waterFixtures.size());
    auto shapeOf = [&](const Outline& piece, b2PolygonShape& s) {
      // A piece must have at least three points and no more than b2_maxPolygonVertices, the size
      // of this array.
      b2Vec2 v[b2_maxPolygonVertices];
      for (size_t i = 0; i < piece.size(); ++i) v[i] = {piece[i].x, piece[i].y};
      s.Set(v, static_cast<int>(piece.size()));
    };
    // Rewrites the shape inside the live fixture, which keeps its contacts but leaves its
    // broad-phase box as it was until SetTransform() below.
    for (size_t i = 0; i < keep; ++i)
      shapeOf(pieces[i], *static_cast<b2PolygonShape*>(waterFixtures[i]->GetShape()));
    for (size_t i = pieces.size(); i < waterFixtures.size(); ++i)
      water->DestroyFixture(waterFixtures[i]);
    // Drops the pointers to the fixtures just destroyed. New ones are then appended from index
    // `keep`, so fixtures and pieces stay paired.
    waterFixtures.resize(keep);
    for (size_t i = keep; i < pieces.size(); ++i) {
      b2PolygonShape s;
      shapeOf(pieces[i], s);
      b2FixtureDef fd;
      fd.shape = &s;
      fd.isSensor = true;
      waterFixtures.push_back(water->CreateFixture(&fd));
    }
    // The body does not move; setting its transform makes Box2D recompute the broad-phase boxes
    // from the rewritten shapes. Without it, overlaps would be looked for at the old outline.
    water->SetTransform(water->GetPosition(), 0);
  }

  void Step() {
    t += DT;
    Vector2 v = BipedVelocity(t);
    biped->SetLinearVelocity({v.x, v.y});
    Vector2 targets[2];
    if (full) {
      for (int k = 0; k < 2; ++k) {
        targets[k] = MachineTarget(k, t);
        b2Vec2 p = machines[k]->GetPosition();
        // The velocity that covers the distance in exactly one step: 0.1 units in 0.02 s is 5
        // units a second. Moving by velocity lets the solver push bodies the machine meets, which
        // a plain SetTransform() would not.
        machines[k]->SetLinearVelocity({(targets[k].x - p.x) / DT, (targets[k].y - p.y) / DT});
      }
      ReshapeWater(WaterOutline(t));
    }
    world.Step(DT, 8, 3);
    // Puts the machines exactly on target after the step, so rounding does not build up.
    if (full)
      for (int k = 0; k < 2; ++k) machines[k]->SetTransform({targets[k].x, targets[k].y}, 0);
    positions.clear();
    for (b2Body* b : dynamics) positions.push_back({b->GetPosition().x, b->GetPosition().y});
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
      // The list also holds pairs whose boxes overlap while their shapes do not touch.
      if (!c->IsTouching()) continue;
      if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
      b2WorldManifold wm;
      c->GetWorldManifold(&wm);
      points += c->GetManifold()->pointCount;
    }
  }
};

// SceneT needs a constructor taking `full` and a Step(). The scene is built anew for each run,
// outside the timed loop.
template <class SceneT>
void RunSteps(benchmark::State& state, bool full) {
  SceneT s(full);
  // One simulated second; the biped needs only about 0.15 s of it to fall from y = -8 to its
  // resting height of -9.5 at speed 10.
  for (int i = 0; i < 50; ++i) s.Step();  // settle: landed biped, contacts in place
  for (auto _ : state) s.Step();
  state.SetLabel(full ? "window" : "room + biped");
}

// Argument 0 runs the single room with the biped, 1 the whole scene. RawBox2DStep reads it the
// same way, so results with equal arguments can be divided.
void BM_EngineStep(benchmark::State& state) {
  RunSteps<EngineScene>(state, state.range(0) != 0);
}
void BM_RawBox2DStep(benchmark::State& state) {
  RunSteps<RawScene>(state, state.range(0) != 0);
}

// A fixed number of steps, so both versions time the same stretch of the same simulation.
BENCHMARK(BM_EngineStep)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3000)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBox2DStep)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3000)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

QT_BENCHMARK_MAIN()
