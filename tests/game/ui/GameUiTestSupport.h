#pragma once

// A clean world with one scene, a screen size and helpers to build UI elements in code.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/WorldReset.h"

namespace gameui {

class GameUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DropWorld();
    scene = engine::SceneManager::CreateEmptyScene("ui");
  }
  void TearDown() override { testsupport::DropWorld(); }
  engine::GameObject* Element(const std::string& name, engine::GameObject* parent = nullptr) {
    return scene->CreateGameObject(name, parent ? parent->transform() : nullptr,
                                   &engine::RectTransform::StaticType());
  }
  /// Fixed-size element centred on `centre` (canvas units from the parent's centre).
  static void Place(engine::GameObject* go, engine::Vector2 centre, engine::Vector2 size) {
    auto* rt = static_cast<engine::RectTransform*>(go->transform());
    rt->SetAnchoredPosition(centre);
    rt->SetSizeDelta(size);
  }
  void Frame(const engine::Input::FrameState& input = {}) {
    engine::Input::SetFrameState(input);
    engine::Engine::instance().RunFrame(1.0f / 60.0f);
  }
  /// Finger 0 held at `pos` (pixels), or lifted when `down` is false.
  void Finger(engine::Vector2 pos, bool down) {
    engine::Input::FrameState s;
    if (down) {
      engine::Touch t;
      t.position = pos;
      t.phase = _fingerDown ? engine::TouchPhase::Moved : engine::TouchPhase::Began;
      s.touches.push_back(t);
    }
    _fingerDown = down;
    Frame(s);
  }

  engine::Scene* scene = nullptr;

 private:
  bool _fingerDown = false;
};

}  // namespace gameui
