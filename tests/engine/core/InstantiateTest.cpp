/*
 * Tests copying game objects, both from a loaded template and from objects in a scene. A copy gets
 * its own children and components; handles that pointed inside the original point at the matching
 * parts of the copy, and handles to anything else stay as they were. Recorder components write
 * their steps to the shared trace, which shows when a copy wakes.
 */
#include "TestComponents.h"

using namespace engine;
using coretest::Linker;
using coretest::Recorder;
using coretest::Trace;

namespace {

class InstantiateTest : public coretest::CoreTest {};

TEST_F(InstantiateTest, CopiesTheTemplateAndRemapsInnerReferences) {
  GameObject* tmpl = AssetDatabase::LoadTemplate("templates/thing.json");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_TRUE(Trace().empty());  // templates never run steps

  GameObject* parent = scene->CreateGameObject("Parent");
  parent->transform()->SetPosition({10, 0, 0});
  GameObject* copy =
      Instantiate(tmpl, Vector3{5, 5, 0}, Quaternion::RollDeg(90), parent->transform());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isTemplate());
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(copy->layer(), 3);
  EXPECT_EQ(copy->transform()->parent(), parent->transform());
  Vector3 p = copy->transform()->position();
  // The position given is in world space: read as local to the parent at x = 10, it would end up
  // at x = 15.
  EXPECT_NEAR(p.x, 5, 1e-5f);
  EXPECT_NEAR(p.y, 5, 1e-5f);

  auto* l = copy->GetComponent<Linker>();
  // Looked up under the copy, so the comparisons below fail if a handle still points into the
  // template.
  GameObject* child = copy->transform()->Find("Child")->gameObject();
  EXPECT_EQ(l->target.Get(), child);
  EXPECT_EQ(l->recorder.Get(), child->GetComponent<Recorder>());
  EXPECT_EQ(l->inner.ref.Get(), child);
  ASSERT_EQ(l->list.size(), 2u);
  EXPECT_EQ(l->list[0].Get(), copy);
  EXPECT_EQ(l->list[1].Get(), child);
  EXPECT_EQ(l->count, 7);
  EXPECT_FLOAT_EQ(l->inner.value, 2.5f);
  EXPECT_NEAR(l->tint.a, 128.0f / 255.0f, 1e-6f);
  // The child keeps its local offset under the turned copy: (0, 1) turned a quarter is (-1, 0).
  Vector3 cp = child->transform()->position();
  // The copy stands at (5, 5), so the turned offset puts the child at (4, 5).
  EXPECT_NEAR(cp.x, 4, 1e-5f);
  EXPECT_NEAR(cp.y, 5, 1e-5f);
  EXPECT_NE(std::find(Trace().begin(), Trace().end(), "child.Awake"), Trace().end());

  // The template itself is untouched by the copy.
  auto* tl = tmpl->GetComponent<Linker>();
  EXPECT_EQ(tl->target.Get(), tmpl->transform()->Find("Child")->gameObject());
}

TEST_F(InstantiateTest, ReferencesOutsideTheCopyStay) {
  GameObject* outside = scene->CreateGameObject("Outside");
  GameObject* original = scene->CreateGameObject("Original");
  auto* l = original->AddComponent<Linker>();
  l->target = Handle<GameObject>(outside);
  // A handle to the original itself counts as inside, so the copy must refer to itself.
  l->inner.ref = Handle<GameObject>(original);
  GameObject* copy = Instantiate(original, Vector3{}, Quaternion{});
  auto* cl = copy->GetComponent<Linker>();
  EXPECT_EQ(cl->target.Get(), outside);
  EXPECT_EQ(cl->inner.ref.Get(), copy);
}

TEST_F(InstantiateTest, InactiveOriginalGivesAnInactiveCopyThatAwakesOnActivation) {
  GameObject* original = scene->CreateGameObject("Sleeper");
  // Switched off before the component is added, so the original's recorder never wakes and the
  // trace stays empty.
  original->SetActive(false);
  original->AddComponent<Recorder>()->tag = "sleeper";
  GameObject* copy = Instantiate(original, Vector3{}, Quaternion{});
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_TRUE(Trace().empty());
  copy->SetActive(true);
  // Just these two entries: the copy woke, under the tag it took from the original, and the
  // original stayed asleep.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"sleeper.Awake", "sleeper.OnEnable"}));
}

}  // namespace
