/*
 * Checks when the engine calls a component's lifecycle steps and how long objects live. Recorder
 * components append "tag.Step" to the shared Trace() list, the tests drive time with Frame(), and
 * the list is then compared with the expected order. A test that looks at one stretch of events
 * clears the list first. Time scale is shared too, so a test that sets it to zero needs it back at
 * one before game time moves again.
 */
#include "TestComponents.h"
#include "engine/runtime/Registry.h"

using namespace engine;
using coretest::Recorder;
using coretest::Trace;

namespace {

class LifecycleTest : public coretest::CoreTest {};

/// Makes a new object with a Recorder in its first Update.
class SpawnOnUpdate : public Component {
  QT_COMPONENT(SpawnOnUpdate, Component)
 public:
  bool done = false;
  void Update() override {
    if (done) return;
    // Set before the object is made, so the spawner acts in its first Update and stays idle in
    // later ones.
    done = true;
    GameObject* go = scene()->CreateGameObject("late");
    // Holds back Awake until the tag is set, otherwise the trace would show it under the wrong
    // name. SetActive(true) then runs Awake and OnEnable at once, ahead of the "late-created"
    // entry.
    go->SetActive(false);
    go->AddComponent<Recorder>()->tag = "late";
    go->SetActive(true);
    Trace().push_back("late-created");
  }
};
QT_TEST_COMPONENT(SpawnOnUpdate)

Recorder* MakeRecorder(Scene* s, const std::string& tag, Transform* parent = nullptr) {
  // The scene keeps the object and the caller gets a plain pointer. Tests that destroy the object
  // hold a Handle as well and ask that, not the pointer, whether it still lives.
  GameObject* go = s->CreateGameObject(tag, parent);
  go->SetActive(false);  // so the tag is set before Awake
  auto* r = go->AddComponent<Recorder>();
  r->tag = tag;
  go->SetActive(true);
  return r;
}

TEST_F(LifecycleTest, StepsRunInLifecycleOrderAndStartOnce) {
  MakeRecorder(scene, "a");
  // Each frame lasts exactly one fixed step of 0.02 s, which is why FixedUpdate shows up once per
  // frame. Start comes in the first frame, ahead of that frame's fixed step, and not again in the
  // second.
  Frame(0.02f);
  Frame(0.02f);
  std::vector<std::string> expected = {"a.Awake",       "a.OnEnable", "a.Start",
                                       "a.FixedUpdate", "a.Update",   "a.LateUpdate",
                                       "a.FixedUpdate", "a.Update",   "a.LateUpdate"};
  EXPECT_EQ(Trace(), expected);
}

TEST_F(LifecycleTest, ObjectMadeDuringAFrameStartsBeforeItsFirstFrameStep) {
  scene->CreateGameObject("spawner")->AddComponent<SpawnOnUpdate>();
  Frame();
  Frame();
  auto& t = Trace();
  // Gives the position of an entry, or the list's size when it is absent. The later count shows
  // that late.Update is present, so the chain of comparisons cannot pass on a missing Start.
  auto at = [&](const std::string& s) { return std::find(t.begin(), t.end(), s) - t.begin(); };
  ASSERT_LT(at("late-created"), static_cast<long>(t.size()));
  EXPECT_LT(at("late.Awake"), at("late.Start"));
  EXPECT_LT(at("late.Start"), at("late.Update"));
  EXPECT_EQ(std::count(t.begin(), t.end(), "late.Update"), 1);  // not in the frame it was made
}

TEST_F(LifecycleTest, DeactivationDisablesChildrenAndReactivationDoesNotAwakeAgain) {
  Recorder* parent = MakeRecorder(scene, "p");
  MakeRecorder(scene, "c", parent->transform());
  Trace().clear();
  parent->gameObject()->SetActive(false);
  // Switching off the parent reaches the child too, parent first. The second half allows OnEnable
  // but neither Awake nor Start.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
  Trace().clear();
  parent->gameObject()->SetActive(true);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"p.OnEnable", "c.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  Recorder* r = MakeRecorder(scene, "d");
  Handle<Recorder> h(r);
  Handle<GameObject> hg(r->gameObject());
  Object::Destroy(r->gameObject());
  EXPECT_TRUE(h);  // still there until the frame ends
  Frame();
  EXPECT_FALSE(h);
  EXPECT_FALSE(hg);
  // A handle whose target has died reads as false but still counts as set, which tells it apart
  // from one that was never given a target.
  EXPECT_TRUE(h.IsSet());
  auto& t = Trace();
  EXPECT_NE(std::find(t.begin(), t.end(), "d.OnDestroy"), t.end());
}

TEST_F(LifecycleTest, DestroyImmediateRunsStepsAtOnce) {
  Recorder* r = MakeRecorder(scene, "i");
  Handle<Recorder> h(r);
  Trace().clear();
  Object::DestroyImmediate(r->gameObject());
  EXPECT_FALSE(h);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"i.OnDisable", "i.OnDestroy"}));
}

TEST_F(LifecycleTest, DelayedDestroyCountsGameTime) {
  Recorder* r = MakeRecorder(scene, "t");
  Handle<Recorder> h(r);
  Object::Destroy(r->gameObject(), 0.1f);
  for (int i = 0; i < 4; ++i) Frame(0.02f);  // 0.08 s
  EXPECT_TRUE(h);
  Time::SetTimeScale(0.0f);
  for (int i = 0; i < 20; ++i) Frame(0.02f);  // paused: game time stands still
  EXPECT_TRUE(h);
  // 0.08 s of the 0.1 s delay had passed before the pause. Two more frames bring it to 0.12 s,
  // clear of the limit, so float rounding of the sum cannot decide the result.
  Time::SetTimeScale(1.0f);
  Frame(0.02f);
  Frame(0.02f);
  EXPECT_FALSE(h);
}

TEST_F(LifecycleTest, HandleToDestroyedComponentReadsNoneWhileSlotIsReused) {
  Recorder* r = MakeRecorder(scene, "h");
  Handle<Recorder> h(r);
  // Destroys the component alone. If the next Recorder lands in the freed slot, the old handle
  // must still read as empty, so a slot position by itself cannot be what identifies the target.
  Object::DestroyImmediate(r);
  EXPECT_FALSE(h);
  Recorder* other = MakeRecorder(scene, "h2");  // may reuse the freed slot
  EXPECT_FALSE(h);
  EXPECT_EQ(Handle<Recorder>(other).Get(), other);
}

TEST_F(LifecycleTest, TimeScaleZeroStopsGameTimeAndPhysicsStepsButNotFrameSteps) {
  Recorder* r = MakeRecorder(scene, "s");
  Frame(0.02f);
  int fixedBefore = r->fixedUpdates;
  float timeBefore = Time::time();
  Time::SetTimeScale(0.0f);
  for (int i = 0; i < 5; ++i) Frame(0.02f);
  EXPECT_EQ(r->fixedUpdates, fixedBefore);
  EXPECT_EQ(Time::time(), timeBefore);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);
  // One frame before the pause and five during it: Update keeps running with a delta time of 0,
  // while the fixed steps stop.
  EXPECT_EQ(r->updates, 6);
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulatorWithACatchUpCap) {
  Recorder* r = MakeRecorder(scene, "f");
  Frame(0.05f);  // two steps, 0.01 left over
  EXPECT_EQ(r->fixedUpdates, 2);
  Frame(0.01f);  // reaches 0.02 → one more
  EXPECT_EQ(r->fixedUpdates, 3);
  Frame(10.0f);  // a stall counts as at most 1/3 s: capped
  EXPECT_LE(r->fixedUpdates, 3 + Time::maxCatchUpSteps());
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), Time::maximumDeltaTime());
}

TEST_F(LifecycleTest, FindObjectOfTypeSkipsInactiveUnlessAsked) {
  Recorder* r = MakeRecorder(scene, "find");
  r->gameObject()->SetActive(false);
  EXPECT_EQ(scene->FindObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(scene->FindObjectOfType<Recorder>(true), r);
  r->gameObject()->SetActive(true);
  // The search through Lifecycle names no scene and must find the same active object.
  EXPECT_EQ(Lifecycle::FindObjectOfType<Recorder>(), r);
}

}  // namespace
