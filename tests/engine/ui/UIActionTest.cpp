/*
 * Follows UI listeners from their JSON to the methods they call. Most tests write small scene or
 * template files to a temporary folder, load them through the engine, and then press a button or
 * invoke the action from code. A Counter on the target object records the calls, so their order
 * and arguments can be read back. Files with a mistake must be refused during the load with an
 * AssetError, whose text is searched for the place and the reason.
 */
#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/runtime/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/MethodRegistry.h"
#include "engine/ui/UIAction.h"

using namespace engine;
using uitest::Counter;
using uitest::UiTest;

namespace {

/// Actions in nested records, as game components hold them.
class ActionHolder : public Component {
  QT_COMPONENT(ActionHolder, Component)

 public:
  // A record inside a list gives error paths with two indices, such as _events[1].uiAction[0].call
  // for the first listener of the second record.
  struct Entry {
    int id = 0;
    UIAction uiAction;
    void Reflect(FieldVisitor& v) {
      QT_FIELD(id);
      QT_FIELD(uiAction);
    }
  };
  std::vector<Entry> _events;
  UIAction _onPressed;
  void Reflect(FieldVisitor& v) override {
    QT_FIELD(_events);
    QT_FIELD(_onPressed);
  }
};
QT_TEST_COMPONENT(ActionHolder)

namespace fs = std::filesystem;

class UIActionTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char t[] = "/tmp/qt-ui-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    _dir = t;
  }
  void TearDown() override {
    UiTest::TearDown();
    fs::remove_all(_dir);
  }
  // The temporary stream closes at the end of its statement, so the text is written out before the
  // path is returned. Writing the same name again replaces the old text.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = _dir + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  /// A menu scene whose Play button carries `listeners` and whose holder carries `nested`.
  std::string Scene(const std::string& listeners, const std::string& nested = "[]") {
    // Both arguments are pasted in unescaped, so each must be a complete JSON array. Targets are
    // paths from the scene's roots, as in "Canvas/Menu".
    return Write("scene.json", R"({"objects": [
      {"name": "Target", "components": [{"type": "Counter"}]},
      {"name": "Canvas", "transform": "RectTransform", "components": [{"type": "Canvas"}],
       "children": [
        {"name": "Menu", "transform": "RectTransform", "children": [
          {"name": "Play", "transform": "RectTransform", "sizeDelta": [200, 80],
           "components": [{"type": "Image"}, {"type": "Button", "onClick": )" +
                                   listeners + R"(}]}]}]},
      {"name": "Holder", "components": [{"type": "ActionHolder", "_events": )" +
                                   nested + R"(}]}]})");
  }
  std::string _dir;
};

TEST_F(UIActionTest, AuthoredListenersCallTheirMethodsInOrderWithTheirArguments) {
  // Scale takes a float but is given "int": 2, so the widening is covered too. The fifth listener
  // hides the menu that holds the button, and Ping after it shows that the rest of the list still
  // runs.
  std::string file = Scene(R"([
      {"target": "Target", "call": "Counter.Add", "int": 3},
      {"target": "Target", "call": "Counter.SetLabel", "string": "free play"},
      {"target": "Target", "call": "Counter.Scale", "int": 2},
      {"target": "Target", "call": "Counter.SetFlag", "bool": true},
      {"target": "Canvas/Menu", "call": "GameObject.SetActive", "bool": false},
      {"target": "Target", "call": "Counter.Ping"}])");
  SceneLoader::LoadInto(*scene, file);
  Lifecycle::ActivateRoots(scene);
  auto* counter = scene->Find("Target")->GetComponent<Counter>();
  auto* button = scene->Find("Canvas/Menu/Play")->GetComponent<Button>();
  ASSERT_EQ(button->onClick.listeners().size(), 6u);
  EXPECT_EQ(button->onClick.listeners()[0].arg.type, UIArgType::Int);

  // A real click through the pointer, on the button in the middle of the screen.
  Finger({640, 360}, true);
  // The lift is a frame without touches, so the position passed here is not used. The click needs
  // both frames, the press and the release.
  Finger({640, 360}, false);
  // Six listeners leave five entries, because SetActive goes to the menu and not to the Counter.
  EXPECT_EQ(counter->calls,
            (std::vector<std::string>{"Add 3", "Label free play", "Scale", "Flag on", "Ping"}));
  EXPECT_EQ(counter->total, 3);
  EXPECT_FLOAT_EQ(counter->scale, 2.0f);
  EXPECT_FALSE(scene->Find("Canvas/Menu")->activeSelf());

  // The hidden menu's button still answers code; a destroyed target is skipped.
  Object::DestroyImmediate(scene->Find("Target"));
  // The menu is shown again first; otherwise the check below could not tell whether Invoke had
  // hidden it.
  scene->Find("Canvas/Menu")->SetActive(true);
  LogCapture log;
  button->onClick.Invoke();
  EXPECT_TRUE(scene->Find("Canvas/Menu")->activeSelf() == false);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(UIActionTest, CodeListenersRunAfterAuthoredOnesAndAreNotCopied) {
  GameObject* target = scene->CreateGameObject("Target");
  auto* counter = target->AddComponent<Counter>();
  UIAction a;
  a.AddPersistentListener(target, "Counter.Add", UIArg::Int(1));
  Connection code = a.AddListener([&] { counter->calls.push_back("code"); });
  // Copied after both listeners are in place, so the missing entry is due to the copy: `a` gives
  // "Add 1" and "code", `copy` gives just "Add 1".
  UIAction copy = a;
  a.Invoke();
  copy.Invoke();
  EXPECT_EQ(counter->calls, (std::vector<std::string>{"Add 1", "code", "Add 1"}));
  code.Disconnect();
  // The persistent listener is still in place, so listenerCount leaves it out and counts those
  // added from code.
  EXPECT_EQ(a.listenerCount(), 0u);
}

// Every broken listener stops the load with the file, the object path and the field.
TEST_F(UIActionTest, BrokenListenersAreReportedWhenTheSceneLoads) {
  // `where` and `why` are fragments looked for anywhere in the message. Indices count from 0: a
  // good first listener and a bad second one give onClick[1].call.
  struct Case {
    const char* listeners;
    const char* nested;
    const char* where;
    const char* why;
  } cases[] = {
      {R"([{"target": "Target", "call": "Counter.Nope"}])", "[]",
       "Canvas/Menu/Play (Button): onClick[0].call", "unknown method \"Counter.Nope\""},
      {R"([{"target": "Target", "call": "Ping"}])", "[]", "onClick[0].call",
       "is not of the form \"Type.Method\""},
      {R"([{"target": "Target", "call": "GameManagr.StartFreeGame"}])", "[]", "onClick[0].call",
       "unknown type \"GameManagr\""},
      {R"([{"target": "Target", "call": "Counter.Ping"}, {"target": "Canvas", "call": "Counter.Ping"}])",
       "[]", "onClick[1].call", "\"Canvas\" has no Counter component"},
      {R"([{"target": "Target", "call": "Counter.Add", "string": "3"}])", "[]", "onClick[0].call",
       "takes int, not string"},
      {R"([{"target": "Target", "call": "Counter.Add"}])", "[]", "onClick[0].call",
       "takes int, not no argument"},
      {R"([{"target": "Target", "call": "Counter.Ping", "bool": true}])", "[]", "onClick[0].call",
       "takes no argument, not bool"},
      {R"([{"target": "Target", "call": "Counter.Add", "int": 1, "float": 2}])", "[]", "onClick[0]",
       "at most one of"},
      {R"([{"call": "Counter.Ping"}])", "[]", "onClick[0].target", "needs a target"},
      {R"([{"target": "Canvas/Missing", "call": "Counter.Ping"}])", "[]", "onClick[0].target",
       "no object at \"Canvas/Missing\""},
      {R"([{"target": "Target", "call": "Counter.Add", "int": "x"}])", "[]", "",
       "expected an integer"},
      {"[]",
       R"([{"id": 1}, {"id": 2, "uiAction": [{"target": "Target", "call": "Counter.Pong"}]}])",
       "Holder (ActionHolder): _events[1].uiAction[0].call", "unknown method \"Counter.Pong\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listeners + std::string(" ") + c.nested);
    std::string file = Scene(c.listeners, c.nested);
    try {
      SceneLoader::LoadInto(*scene, file);
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      std::string m = e.what();
      EXPECT_NE(m.find(file), std::string::npos) << m;
      EXPECT_NE(m.find(c.where), std::string::npos) << m;
      EXPECT_NE(m.find(c.why), std::string::npos) << m;
    }
    // The cases share one scene, so leftovers from a refused file would be found by the next load.
    EXPECT_TRUE(scene->roots().empty()) << "nothing of a refused file stays";
  }
}

TEST_F(UIActionTest, UiComponentsWithoutARectTransformAreRefused) {
  // The canvas asks for a RectTransform but its child Label does not, and the child gets none from
  // its parent.
  std::string file =
      Write("plain.json", R"({"objects": [{"name": "Canvas", "transform": "RectTransform",
      "components": [{"type": "Canvas"}], "children": [{"name": "Label", "components": [{"type": "Text"}]}]}]})");
  try {
    SceneLoader::LoadInto(*scene, file);
    ADD_FAILURE() << "loaded";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find(
                  "Canvas/Label (Text): transform: a Text needs \"transform\": \"RectTransform\""),
              std::string::npos)
        << e.what();
  }
}

TEST_F(UIActionTest, TemplatesAreCheckedAndTheirCopiesCallTheirOwnObjects) {
  // The target "." stands here for the Item itself, which carries both the Button and the Counter.
  std::string bad = Write("bad.json", R"({"name": "Item", "transform": "RectTransform",
      "components": [{"type": "Counter"}, {"type": "Image"},
                     {"type": "Button", "onClick": [{"target": ".", "call": "Counter.Bad"}]}]})");
  try {
    AssetDatabase::LoadTemplate(bad);
    ADD_FAILURE() << "loaded";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("Item (Button): onClick[0].call: unknown method"),
              std::string::npos)
        << e.what();
  }
  std::string good = Write("good.json", R"({"name": "Item", "transform": "RectTransform",
      "components": [{"type": "Counter"}, {"type": "Image"},
                     {"type": "Button", "onClick": [{"target": ".", "call": "Counter.Add", "int": 5}]}]})");
  GameObject* tmpl = AssetDatabase::LoadTemplate(good);
  GameObject* a = Instantiate(tmpl);
  GameObject* b = Instantiate(tmpl);
  // Three objects have a Counter and one copy is invoked. Were its target still the template's
  // own, `tmpl` would read 5 and `a` would read 0.
  a->GetComponent<Button>()->onClick.Invoke();
  EXPECT_EQ(a->GetComponent<Counter>()->total, 5);
  EXPECT_EQ(b->GetComponent<Counter>()->total, 0);
  EXPECT_EQ(tmpl->GetComponent<Counter>()->total, 0);
}

TEST_F(UIActionTest, MethodsRegisteredOnABaseAreCallableThroughDerivedTypes) {
  GameObject* go = scene->CreateGameObject("B", nullptr, &RectTransform::StaticType());
  auto* button = go->AddComponent<Button>();
  std::string error;
  EXPECT_TRUE(MethodRegistry::Invoke(go, "Button.set_interactable", UIArg::Bool(false), error))
      << error;
  EXPECT_FALSE(button->interactable());
  // The base type's name finds the Button as well, so the component lookup accepts a derived type.
  EXPECT_TRUE(MethodRegistry::Invoke(go, "Selectable.set_interactable", UIArg::Bool(true), error));
  EXPECT_TRUE(button->interactable());
  EXPECT_TRUE(MethodRegistry::Invoke(go, "Button.set_enabled", UIArg::Bool(false), error)) << error;
  EXPECT_FALSE(button->enabled());
  // A missing component comes back as false with the reason in `error`, not as an exception.
  EXPECT_FALSE(MethodRegistry::Invoke(go, "Text.set_text", UIArg::String("x"), error));
  EXPECT_NE(error.find("has no Text component"), std::string::npos) << error;
}

}  // namespace
