/*
 * Loads scenes by name and by build index, and checks the objects they create, the order of the
 * steps around a load and what is left after a failed one. LoadSceneNow acts at once, while
 * LoadScene waits for the end of the frame, so tests that use it call Frame() before looking at
 * the result. Recorder components write their steps to Trace(), and a listener adds the loaded
 * event to the same list, which makes their order comparable.
 */
#include "TestComponents.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/runtime/Registry.h"

using namespace engine;
using coretest::Linker;
using coretest::Recorder;
using coretest::Trace;

namespace {

/// Keeps its object alive across scene loads from its creation step.
class KeepAlive : public Component {
  QT_COMPONENT(KeepAlive, Component)
 public:
  void Awake() override { gameObject()->DontDestroyOnLoad(); }
};
QT_TEST_COMPONENT(KeepAlive)

class SceneTest : public coretest::CoreTest {};

TEST_F(SceneTest, LoadsObjectsFieldsAndReferences) {
  SceneManager::LoadSceneNow("one");
  Scene* s = SceneManager::GetActiveScene();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name(), "one");
  GameObject* linked = s->Find("Linked");
  ASSERT_NE(linked, nullptr);
  auto* l = linked->GetComponent<Linker>();
  ASSERT_NE(l, nullptr);
  // References are compared by address: they must lead to the very objects of this scene, not to
  // copies.
  EXPECT_EQ(l->target.Get(), s->Find("Local/Deep"));
  EXPECT_EQ(l->recorder.Get(), s->Find("Local")->GetComponent<Recorder>());
  EXPECT_EQ(l->count, -3);
  EXPECT_FLOAT_EQ(l->speed, 1.5f);
  EXPECT_TRUE(l->flag);
  EXPECT_EQ(l->offset, (Vector3{1, 2, 0}));
  EXPECT_EQ(l->tint, (Color{0.5f, 0.25f, 1, 1}));
  ASSERT_EQ(l->list.size(), 1u);
  // This entry refers to a template: the object exists and can be read, but it is not active.
  GameObject* tmpl = l->list[0].Get();
  ASSERT_NE(tmpl, nullptr);
  EXPECT_TRUE(tmpl->isTemplate());
  EXPECT_FALSE(tmpl->activeInHierarchy());
  Transform* deep = s->Find("Local/Deep")->transform();
  EXPECT_NEAR(deep->rotation().RollDegrees(), 90.0f, 1e-4f);
  EXPECT_EQ(deep->localScale(), (Vector3{2, 2, 1}));
}

TEST_F(SceneTest, KeptAliveObjectsSurviveLoadsAndTheLoadedEventFollowsCreation) {
  std::vector<std::string> loaded;
  // The callback captures `loaded` by reference. The list is declared first, so it is destroyed
  // after the connection.
  engine::Connection listening = SceneManager::sceneLoaded.Add([&](Scene* s, LoadSceneMode) {
    loaded.push_back(s->name());
    Trace().push_back("loaded:" + s->name());
  });
  SceneManager::LoadSceneNow("one");
  // Handles are used because the next load destroys one of the two objects: its handle then tests
  // false, where a raw pointer would dangle.
  Handle<GameObject> keeper(Lifecycle::FindObjectOfType<KeepAlive>()->gameObject());
  Handle<GameObject> local(SceneManager::GetActiveScene()->Find("Local"));
  auto& t = Trace();
  // Gives the index of an entry in the trace, so a smaller number means an earlier step.
  auto at = [&](const std::string& x) { return std::find(t.begin(), t.end(), x) - t.begin(); };
  EXPECT_LT(at("local.Awake"), at("loaded:one"));  // creation steps first
  Frame();
  EXPECT_GT(at("local.Start"), at("loaded:one"));  // start steps after the event

  SceneManager::LoadScene("two");  // takes effect at the end of the frame
  EXPECT_TRUE(local);
  Frame();
  EXPECT_FALSE(local);
  EXPECT_TRUE(keeper);
  // DontDestroyOnLoad has moved the object to the persistent scene, which is why replacing the
  // active scene does not touch it.
  EXPECT_EQ(keeper->scene(), SceneManager::persistentScene());
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "two");
  EXPECT_EQ(loaded, (std::vector<std::string>{"one", "two"}));
}

TEST_F(SceneTest, LoadByBuildIndex) {
  // The index is the position in this list, so 1 means "one" here.
  SceneManager::SetBuildList({"two", "one"});
  SceneManager::LoadScene(1);
  Frame();
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "one");
  EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
  // The build list is static and would otherwise stay set for later tests.
  SceneManager::SetBuildList({});
}

TEST_F(SceneTest, BadFilesNameTheFileObjectAndFieldAndLeaveNothing) {
  struct Case {
    const char* scene;
    // A component of unknown type is named by object path and position, as in A/B and
    // components[0]. Once the type is known, the message names it with the object, as in A
    // (Linker), followed by the field, or by a path such as inner.ref for a nested one.
    std::vector<std::string> parts;
  } cases[] = {
      {"bad_type", {"scenes/bad_type.json", "A/B", "components[0]", "NoSuchThing"}},
      {"bad_value", {"scenes/bad_value.json", "A (Linker)", "count", "integer"}},
      {"bad_ref", {"scenes/bad_ref.json", "A (Linker)", "inner.ref", "Nowhere"}},
      {"bad_field", {"scenes/bad_field.json", "A (Linker)", "cuont", "unknown field"}},
      {"bad_json", {"scenes/bad_json.json", "not valid JSON"}},
      {"bad_component_ref", {"scenes/bad_component_ref.json", "recorder", "no Recorder"}},
      {"bad_template", {"scenes/bad_template.json", "target", "templates/missing.json"}},
      {"missing_scene", {"scenes/missing_scene.json", "cannot open"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    SceneManager::CreateEmptyScene("before");
    // Stays empty if nothing is thrown, and then every search for a part fails.
    std::string message;
    try {
      SceneManager::LoadSceneNow(c.scene);
    } catch (const AssetError& e) {
      message = e.what();
    }
    for (const std::string& p : c.parts) EXPECT_NE(message.find(p), std::string::npos) << message;
    // The scene that was running stays; nothing of the bad file was made.
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "before");
    EXPECT_TRUE(SceneManager::GetActiveScene()->roots().empty());
  }
}

}  // namespace
