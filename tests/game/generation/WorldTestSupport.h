#pragma once

// Shared set-up for the world's tests: a clean engine, the fixture assets of
// tests/fixtures/world (plain chamber boxes, a trigger, pick-ups) and helpers that load a chamber
// manager scene, set its tuning and walk a biped into its chambers.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/runtime/Engine.h"
#include "game/diagnostics/Debug.h"
#include "game/generation/ChamberManager.h"
#include "game/generation/LevelContext.h"
#include "game/geometry/ExtensionMethods.h"
#include "game/sandbox/Globals.h"
#include "tests/support/WorldReset.h"

namespace worldtest {

using engine::Vector2;
using engine::Vector3;
using Placement = game::ChamberManager::ChamberPlacement;

/// Writes one authored number field of a component (by its file name), as the scene editor
/// would.
class FieldSetter final : public engine::IgnoringFieldVisitor {
 public:
  FieldSetter(const char* name, double value) : _name(name), _value(value) {}
  bool found() const { return _found; }
  void Visit(const char* n, bool& v) override {
    if (Match(n)) v = _value != 0;
  }
  void Visit(const char* n, int64_t& v) override {
    if (Match(n)) v = static_cast<int64_t>(_value);
  }
  void Visit(const char* n, float& v) override {
    if (Match(n)) v = static_cast<float>(_value);
  }
  using IgnoringFieldVisitor::Visit;

 private:
  bool Match(const char* n) {
    bool m = n && std::strcmp(n, _name) == 0;
    _found = _found || m;
    return m;
  }
  const char* _name;
  double _value;
  bool _found = false;
};

inline void SetField(engine::Component& c, const char* name, double value) {
  FieldSetter s(name, value);
  c.Reflect(s);
  ASSERT_TRUE(s.found()) << name;
}

/// The stand-in level catalogue: every level has this state and last chamber index.
struct TestLevels {
  static inline std::string state =
      "{\"s0\":-407664753,\"s1\":1737326474,\"s2\":1728667520,\"s3\":-1870389615}";
  static inline int levelLevel = 4;
  static bool Lookup(int levelNo, std::string& s, int& last) {
    if (levelNo < 1 || levelNo > 100) return false;
    s = state;
    last = levelLevel;
    return true;
  }
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    engine::Application::SetDataPath(std::string(QT_TEST_FIXTURES) + "/world");
    engine::Random::InitState(20261223);
  }
  void TearDown() override {
    Reset();
    engine::Application::SetDataPath("");
  }
  static void Reset() {
    testsupport::DropWorld();
    game::LevelContext::lookup = nullptr;
    game::Development::Debug::ClearValues();
  }

  /// Loads a chamber-manager scene as the active scene and runs its creation steps; `tune`
  /// runs before them (set tuning fields there).
  game::ChamberManager* Load(const std::string& file,
                             const std::function<void(game::ChamberManager&)>& tune = {}) {
    scene = engine::SceneManager::CreateEmptyScene("game_base");
    _biped = nullptr;
    engine::SceneLoader::LoadInto(*scene, file);
    game::ChamberManager* m = scene->FindObjectOfType<game::ChamberManager>(true);
    EXPECT_NE(m, nullptr);
    if (!m) return nullptr;
    if (tune) tune(*m);
    engine::Lifecycle::ActivateRoots(scene);
    return m;
  }

  /// Level mode through the stand-in catalogue.
  static void SelectLevel(int levelLevel, const std::string& state = TestLevels::state) {
    TestLevels::levelLevel = levelLevel;
    TestLevels::state = state;
    game::LevelContext::lookup = &TestLevels::Lookup;
    ASSERT_TRUE(game::LevelContext::SelectLevel(7));
  }

  engine::GameObject* Biped() {
    if (!_biped) {
      _biped = scene->CreateGameObject("Biped");
      _biped->SetLayer(game::Globals::BIPED_LAYER);
    }
    return _biped;
  }

  /// The placement with this chain number in the window, or null.
  static const Placement* Find(game::ChamberManager& m, int number) {
    for (const Placement& p : m.placedChambers())
      if (p.RuntimeTrigger && p.RuntimeTrigger->ChamberNumber() == number) return &p;
    return nullptr;
  }

  /// The biped walks into chamber `number` through its trigger.
  void Enter(game::ChamberManager& m, int number) {
    const Placement* p = Find(m, number);
    ASSERT_NE(p, nullptr) << "chamber " << number << " is not in the window";
    p->RuntimeTrigger->ProcessEntry(*Biped(), true);
    engine::Lifecycle::EndOfFrame();
  }

  /// Every pair of window chambers that are not neighbours in the chain stays apart, and
  /// neighbours meet opening to opening.
  static void ExpectSoundWindow(const game::ChamberManager& m) {
    const auto& w = m.placedChambers();
    for (size_t i = 1; i < w.size(); ++i) {
      EXPECT_EQ(w[i].EntrancePoint(), w[i - 1].ExitPoint()) << "joint " << i;
      EXPECT_EQ(w[i].EntranceDirection(),
                game::ExtensionMethods::Inverse(w[i - 1].ExitDirection()));
    }
    for (size_t i = 0; i < w.size(); ++i)
      for (size_t j = i + 2; j < w.size(); ++j)
        EXPECT_FALSE(w[i].Bounds().Intersects(w[j].Bounds()))
            << "window slots " << i << " and " << j;
  }

  engine::Scene* scene = nullptr;

 private:
  engine::GameObject* _biped = nullptr;
};

}  // namespace worldtest
