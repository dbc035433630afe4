#pragma once

// Shared set-up for the UI tests: a clean world with one empty active scene, a screen size,
// helpers to build elements in code and to drive the pointer frame by frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IPointerHandler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "tests/support/WorldReset.h"

namespace uitest {

/// Pointer events as "<object>.<Event>".
inline std::vector<std::string>& Events() {
  static std::vector<std::string> e;
  return e;
}

/// Logs every pointer event it gets.
class PointerLog : public engine::Component, public engine::IPointerHandler {
  QT_COMPONENT(PointerLog, engine::Component)

 public:
  void OnPointerEnter(const engine::PointerEventData&) override { Add("Enter"); }
  void OnPointerExit(const engine::PointerEventData&) override { Add("Exit"); }
  void OnPointerDown(const engine::PointerEventData&) override { Add("Down"); }
  void OnPointerUp(const engine::PointerEventData&) override { Add("Up"); }
  void OnPointerClick(const engine::PointerEventData&) override { Add("Click"); }

 private:
  void Add(const char* what) { Events().push_back(gameObject()->name() + "." + what); }
};

/// Target of authored actions: each method records its call.
class Counter : public engine::Component {
  QT_COMPONENT(Counter, engine::Component)

 public:
  int total = 0;
  float scale = 0;
  bool flag = false;
  std::string label;
  std::vector<std::string> calls;
  void Add(int n) {
    total += n;
    calls.push_back("Add " + std::to_string(n));
  }
  void Ping() { calls.push_back("Ping"); }
  void Scale(float f) {
    scale = f;
    calls.push_back("Scale");
  }
  void SetFlag(bool b) {
    flag = b;
    calls.push_back(b ? "Flag on" : "Flag off");
  }
  void SetLabel(const std::string& s) {
    label = s;
    calls.push_back("Label " + s);
  }
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath("");
    engine::Screen::Set(1280, 720);
    scene = engine::SceneManager::CreateEmptyScene("ui");
    Events().clear();
  }
  void TearDown() override { testsupport::DropWorld(); }

  /// A UI element under `parent` (a scene root when null).
  engine::GameObject* Element(const std::string& name, engine::GameObject* parent = nullptr) {
    return scene->CreateGameObject(name, parent ? parent->transform() : nullptr,
                                   &engine::RectTransform::StaticType());
  }
  static engine::RectTransform* RT(engine::GameObject* go) {
    return static_cast<engine::RectTransform*>(go->transform());
  }
  /// A root canvas covering the screen.
  engine::GameObject* MakeCanvas() {
    engine::GameObject* c = Element("Canvas");
    c->AddComponent<engine::Canvas>();
    return c;
  }
  /// A 400 x 300 scroll view centred in `parent` over a list of ten 100-unit button rows
  /// ("Row0".. "Row9"), the content anchored at the view's top; `content` receives the list.
  engine::ScrollRect* MakeScrollList(engine::GameObject* parent, engine::GameObject*& content);

  /// Fixed-size element centred on `centre` (canvas units from the parent's centre).
  static void Place(engine::GameObject* go, engine::Vector2 centre, engine::Vector2 size) {
    RT(go)->SetAnchoredPosition(centre);
    RT(go)->SetSizeDelta(size);
  }

  /// One frame of the real loop with the given input.
  void Frame(const engine::Input::FrameState& input = {}) {
    engine::Input::SetFrameState(input);
    engine::Engine::instance().RunFrame(1.0f / 60.0f);
  }
  /// Mouse at `pos` (pixels), left button as given.
  void Mouse(engine::Vector2 pos, bool down) {
    engine::Input::FrameState s;
    s.mousePresent = true;
    s.mouse = pos;
    s.mouseButtons[0] = down;
    Frame(s);
  }
  /// Finger 0 held at `pos`, or lifted (absent) when `down` is false.
  void Finger(engine::Vector2 pos, bool down) {
    engine::Input::FrameState s;
    if (down) {
      engine::Touch t;
      t.fingerId = 0;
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

inline engine::ScrollRect* UiTest::MakeScrollList(engine::GameObject* parent,
                                                  engine::GameObject*& content) {
  engine::GameObject* view = Element("View", parent);
  Place(view, {0, 0}, {400, 300});
  view->AddComponent<engine::Image>();
  view->AddComponent<engine::RectMask2D>();
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  content = Element("Content", view);
  RT(content)->SetAnchorMin({0, 1});
  RT(content)->SetAnchorMax({1, 1});
  RT(content)->SetPivot({0.5f, 1});
  RT(content)->SetSizeDelta({0, 1000});
  for (int i = 0; i < 10; ++i) {
    engine::GameObject* row = Element("Row" + std::to_string(i), content);
    RT(row)->SetAnchorMin({0, 1});
    RT(row)->SetAnchorMax({1, 1});
    RT(row)->SetPivot({0.5f, 1});
    RT(row)->SetAnchoredPosition({0, -100.0f * static_cast<float>(i)});
    RT(row)->SetSizeDelta({-40, 90});
    row->AddComponent<engine::Image>();
    row->AddComponent<engine::Button>();
  }
  scroll->SetContent(RT(content));
  return scroll;
}

}  // namespace uitest
