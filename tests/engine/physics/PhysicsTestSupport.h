/*
 * Lets a test build a small scene, step it and compare the reports that came out as plain strings.
 * ReportLog components append to one shared list, and Mine() picks an object's lines back out by
 * name, so objects in a test need distinct names. The fixture drops the old world before it
 * creates the scene that its helpers and world() work on. A usual test makes objects, adds a
 * ReportLog, calls Frames() and then compares Mine() with the expected lines.
 */
#pragma once

// Shared set-up for the physics tests: a clean world with one empty active scene, helpers to
// make bodies and colliders, and a component that records every report it receives.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/runtime/Engine.h"
#include "tests/support/WorldReset.h"

namespace phystest {

using Outline = std::vector<engine::Vector2>;

/// Every report of every ReportLog, in delivery order: "<receiver> <Kind> <other>".
inline std::vector<std::string>& Reports() {
  // A static inside an inline function is one object for the whole program, so all test sources
  // share this list. It outlives a single test, hence the clear in SetUp().
  static std::vector<std::string> r;
  return r;
}

/// Records the reports its object receives; optional hooks run inside the delivery.
class ReportLog : public engine::Component {
  QT_COMPONENT(ReportLog, engine::Component)

 public:
  // Stays are only counted and kept, not added to Reports(), so a resting contact does not flood
  // the lists that tests compare.
  int stays = 0;
  engine::Collision2D lastEnter, lastStay, lastExit;
  std::map<std::string, engine::Collision2D> staysBy;  ///< latest stay per other object's name
  std::function<void(ReportLog&, const engine::Collision2D&)> onCollisionEnter;
  std::function<void(ReportLog&, engine::Collider2D&)> onTriggerEnter;

  void OnTriggerEnter2D(engine::Collider2D& other) override {
    Add("TriggerEnter", other.gameObject()->name());
    // The hook runs last because it may destroy either object; the line, which needs both names,
    // is already recorded by then.
    if (onTriggerEnter) onTriggerEnter(*this, other);
  }
  void OnTriggerExit2D(engine::Collider2D& other) override {
    Add("TriggerExit", other.gameObject()->name());
  }
  void OnCollisionEnter2D(const engine::Collision2D& c) override {
    lastEnter = c;
    Add("CollisionEnter", c.gameObject->name());
    if (onCollisionEnter) onCollisionEnter(*this, c);
  }
  void OnCollisionStay2D(const engine::Collision2D& c) override {
    ++stays;
    lastStay = c;
    staysBy[c.gameObject->name()] = c;
  }
  void OnCollisionExit2D(const engine::Collision2D& c) override {
    lastExit = c;
    // The handle to the other object can be empty in an exit, and the line then ends in "?".
    Add("CollisionExit", c.gameObject ? c.gameObject->name() : std::string("?"));
  }

  /// This object's reports, without the receiver's name.
  std::vector<std::string> Mine() const {
    std::vector<std::string> out;
    // The trailing space keeps "Crate" from matching an object called "Crate2". "Crate
    // CollisionEnter Floor" becomes "CollisionEnter Floor". Two logs on one object share a name,
    // so each returns the lines of both.
    std::string prefix = gameObject()->name() + " ";
    for (const std::string& r : Reports())
      if (r.rfind(prefix, 0) == 0) out.push_back(r.substr(prefix.size()));
    return out;
  }

 private:
  void Add(const char* kind, const std::string& other) {
    Reports().push_back(gameObject()->name() + " " + kind + " " + other);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DropWorld();
    engine::Physics2D::SetGravity({0, -20});
    engine::Application::SetDataPath(std::string(QT_TEST_FIXTURES) + "/physics");
    scene = engine::SceneManager::CreateEmptyScene("physics");
    // Cleared last, so nothing recorded during the set-up above reaches the test.
    Reports().clear();
  }
  void TearDown() override { testsupport::DropWorld(); }

  /// Frames of one physics step each.
  void Frames(int n) {
    // At 0.02 s a frame, 50 frames make one second.
    for (int i = 0; i < n; ++i) engine::Engine::instance().RunFrame(0.02f);
  }
  engine::PhysicsWorld& world() { return scene->System<engine::PhysicsWorld>(); }

  engine::GameObject* Make(const std::string& name, engine::Vector2 pos, int layer = 0,
                           engine::Transform* parent = nullptr) {
    engine::GameObject* go = scene->CreateGameObject(name, parent);
    go->transform()->SetPosition(pos);
    go->SetLayer(layer);
    return go;
  }
  engine::BoxCollider2D* Box(engine::GameObject* go, engine::Vector2 size = {1, 1},
                             bool trigger = false) {
    auto* b = go->AddComponent<engine::BoxCollider2D>();
    b->SetSize(size);
    b->SetIsTrigger(trigger);
    return b;
  }
  engine::PolygonCollider2D* Polygon(engine::GameObject* go, std::vector<Outline> paths,
                                     bool trigger = false) {
    auto* p = go->AddComponent<engine::PolygonCollider2D>();
    p->SetPaths(std::move(paths));
    p->SetIsTrigger(trigger);
    return p;
  }
  engine::Rigidbody2D* Body(engine::GameObject* go,
                            engine::RigidbodyType2D type = engine::RigidbodyType2D::Dynamic) {
    auto* rb = go->AddComponent<engine::Rigidbody2D>();
    rb->SetBodyType(type);
    return rb;
  }
  /// A dynamic 1x1 box.
  engine::GameObject* Crate(const std::string& name, engine::Vector2 pos, int layer = 0) {
    engine::GameObject* go = Make(name, pos, layer);
    Body(go);
    Box(go);
    return go;
  }
  /// A static slab whose top is at y = 0, from x = -w/2 to w/2.
  engine::GameObject* Floor(const std::string& name = "Floor", float w = 20, int layer = 0) {
    engine::GameObject* go = Make(name, {0, 0}, layer);
    auto* b = Box(go, {w, 1});
    // The box is 1 high and centred at -0.5, so it spans y = -1 to 0 while the object itself stays
    // at the origin.
    b->SetOffset({0, -0.5f});
    return go;
  }

  // Make() and world() go through this pointer, so a test that loads another scene must assign it
  // here.
  engine::Scene* scene = nullptr;
};

}  // namespace phystest
