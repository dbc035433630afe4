#pragma once

// The flock's small game scene (globals, sandbox manager, floor, camera, player) with the
// hazard templates of tests/fixtures/hazards placed into it by code, as chambers place theirs.

#include <string>
#include <vector>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Transform.h"
#include "tests/game/gameplay/FlockTestSupport.h"

namespace hazardtest {

using engine::Vector2;
using engine::Vector3;

/// Writes one reference field of a component, the way the scene loader resolves one.
class RefSetter final : public engine::IgnoringFieldVisitor {
 public:
  RefSetter(const char* name, engine::ObjectId id) : _name(name), _id(id) {}
  void VisitRef(const char* n, engine::ObjectId& id, const engine::RefType&) override {
    if (n && std::string(n) == _name) {
      id = _id;
      found = true;
    }
  }
  bool found = false;

 private:
  std::string _name;
  engine::ObjectId _id;
};

class HazardTest : public flocktest::FlockTest {
 protected:
  void SetUp() override {
    FlockTest::SetUp();
    LoadFixtureScene();
  }

  /// A fixture template (tests/fixtures/hazards/<name>.json), loaded once.
  static const engine::GameObject* Template(const std::string& name) {
    return engine::AssetDatabase::LoadTemplate(std::string(QT_TEST_FIXTURES) + "/hazards/" + name +
                                               ".json");
  }
  /// A copy of a fixture template at a point, turned by `rollDeg`, at the scene's root.
  engine::GameObject* Place(const std::string& name, Vector3 position, float rollDeg = 0.0f) {
    return engine::Instantiate(Template(name), position, engine::Quaternion::RollDeg(rollDeg));
  }

  /// Points a reference field (by its file name) at an object, as a template would.
  static void SetRef(engine::Component& c, const char* field, const engine::Object* target) {
    RefSetter s(field, target ? target->GetInstanceID() : engine::ObjectId{});
    c.Reflect(s);
    ASSERT_TRUE(s.found) << field;
  }

  /// The children of one of the scene's containers, by name.
  std::vector<std::string> Children(const std::string& container) const {
    std::vector<std::string> out;
    if (engine::GameObject* c = Find(container))
      for (engine::Transform* t : c->transform()->children())
        out.push_back(t->gameObject()->name());
    return out;
  }

  /// Runs frames until game time reaches `seconds` (frames of 1/60 s).
  void RunUntil(float seconds) {
    while (engine::Time::time() + 1e-4f < seconds) Frame();
  }
};

}  // namespace hazardtest
