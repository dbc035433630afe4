/*
 * Drives a `UIAnimationSet` on one UI element through whole engine frames and checks what it
 * leaves on the transform, the image and its own `playing` and `progress` values. Each test
 * describes its animations with `Full` or `Plain`, hands them to `Make`, then starts them by name
 * or by activating the element. Time moves through `Frame` or through `FrameOf`, which takes the
 * step length, so the expected progress can be worked out by adding steps. Table tests call
 * `SetUp` and `TearDown` around each case to keep the cases apart.
 */
#include <string>
#include <vector>

#include "GameUiTestSupport.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIAction.h"
#include "game/ui/UIAnimationSet.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using game::UIAnimationSet;
using Anim = game::UIAnimationSet::Animation;
using Completion = game::UIAnimationSet::AnimationCompletionAction;

namespace {

class UIAnimationSetTest : public gameui::GameUiTest {
 protected:
  // The image is added here, before any set exists, so colour animations have a graphic to write
  // to.
  void SetUp() override {
    GameUiTest::SetUp();
    element = Element("Panel");
    image = element->AddComponent<engine::Image>();
  }

  /// An animation of `durationSec` that moves, turns, scales and colours the element.
  static Anim Full(const std::string& name, float durationSec) {
    Anim a;
    a.name = name;
    a.duration = durationSec;
    a.position.use = true;
    // These are the end values that the tests assert. The curves end at 2, 3 and 1, so the final
    // scale is (2, 3, 1); the gradient runs from transparent red to opaque blue. Changing a number
    // here means changing the expectations in the full-run and midway tests.
    a.position.position = {200, -40, 7};
    a.position.anchor.min = {0.25f, 0.5f};
    a.position.anchor.max = {0.75f, 0.5f};
    a.rotation.use = true;
    a.rotation.rotation = {0, 0, 30};
    a.Scale.use = true;
    a.Scale.scaleX = engine::AnimationCurve::Linear(0, 0, 1, 2);
    a.Scale.scaleY = engine::AnimationCurve::Linear(0, 0, 1, 3);
    a.Scale.scaleZ = engine::AnimationCurve::Constant(0, 1, 1);
    a.color.use = true;
    a.color.color =
        engine::Gradient({{Color{1, 0, 0, 1}, 0}, {Color{0, 0, 1, 1}, 1}}, {{0.0f, 0}, {1.0f, 1}});
    return a;
  }
  /// A plain animation that only counts time.
  static Anim Plain(const std::string& name, float durationSec) {
    Anim a;
    a.name = name;
    a.duration = durationSec;
    return a;
  }

  /// Adds the set to the element with `animations` (its creation step runs at once).
  UIAnimationSet* Make(std::vector<Anim> animations) {
    // The element is switched off while the set is added and filled, so that activation finds the
    // list complete. With the element left on, a play-on-enable animation would not be in the list
    // yet when the set is enabled.
    element->SetActive(false);
    set = element->AddComponent<UIAnimationSet>();
    set->Animations() = std::move(animations);
    element->SetActive(true);
    return set;
  }

  // Runs one engine frame of exactly `dtSec` with an empty input state, so no key or pointer from
  // an earlier frame carries over.
  void FrameOf(float dtSec) {
    engine::Input::SetFrameState({});
    engine::Engine::instance().RunFrame(dtSec);
  }

  // The cast is unchecked and relies on `Element` creating objects with a `RectTransform`.
  engine::RectTransform* rect() const {
    return static_cast<engine::RectTransform*>(element->transform());
  }

  // `SetUp` renews `element` and `image`, and `set` is null until `Make` runs. All three are plain
  // pointers, so after an animation destroys its element they must not be followed.
  engine::GameObject* element = nullptr;
  engine::Image* image = nullptr;
  UIAnimationSet* set = nullptr;
};

// A duration of zero means the animation neither advances nor finishes: after 120 frames it still
// counts as playing, its progress is 0 and the callback has not run.
TEST_F(UIAnimationSetTest, ZeroDurationNeverStepsOrCompletes) {
  Make({Plain("idle", 0.0f)});
  int done = 0;
  set->Play("idle", true, [&] { ++done; });
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(set->Find("idle")->playing);
  EXPECT_EQ(set->Find("idle")->progress, 0.0f);
}

TEST_F(UIAnimationSetTest, OneSecondAtThirtyFramesEndsExactlyOnItsTargets) {
  Make({Full("show", 1.0f)});
  int done = 0;
  set->Play("show", true, [&] { ++done; });
  // Sums the same frame times the set sees, in the same float precision. Thirty steps of 1/30 may
  // land a hair under or over 1, which is why 30 or 31 frames are both accepted below.
  float summed = 0.0f;
  int frames = 0;
  // The limit of 100 frames ends the test with a failure instead of hanging if the callback never
  // comes.
  while (done == 0 && frames < 100) {
    FrameOf(1.0f / 30.0f);
    summed += engine::Time::unscaledDeltaTime();
    ++frames;
    if (done == 0) {
      EXPECT_LT(summed, 1.0f) << "still running after the frame time reached a second";
    }
  }
  EXPECT_EQ(done, 1);
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 31);
  // The targets are compared exactly, because the last step has to land on them and not merely
  // near them. Only the angle gets a tolerance, as it is read back as Euler degrees.
  EXPECT_EQ(rect()->anchoredPosition(), (Vector2{200, -40}));
  EXPECT_EQ(rect()->anchorMin(), (Vector2{0.25f, 0.5f}));
  EXPECT_EQ(rect()->anchorMax(), (Vector2{0.75f, 0.5f}));
  EXPECT_NEAR(element->transform()->eulerAngles().z, 30.0f, 1e-3f);
  EXPECT_EQ(element->transform()->localScale(), (Vector3{2, 3, 1}));
  EXPECT_EQ(image->color(), (Color{0, 0, 1, 1}));
  // Finishing also rewinds: a completed animation is no longer playing and its progress is back at
  // 0, not left at 1.
  EXPECT_FALSE(set->Find("show")->playing);
  EXPECT_EQ(set->Find("show")->progress, 0.0f);
}

// Position is blended from where the element is now, not from where it started, so the path
// depends on the frame steps. Steps of 0.25 are exact in binary, which allows exact comparison of
// the positions.
TEST_F(UIAnimationSetTest, MidwayEachStepClosesTheRemainingGap) {
  Make({Full("show", 1.0f)});
  set->Play("show");
  FrameOf(0.25f);
  // t = 0.25: a quarter of the way from (0, 0), an eighth turn of the target, the curves at 0.25.
  EXPECT_EQ(rect()->anchoredPosition(), (Vector2{50, -10}));
  // The target of 30 degrees times 0.25 gives 7.5. The scale is read straight from its curve
  // instead: from 0 to 2 at 0.25 is 0.5.
  EXPECT_NEAR(element->transform()->eulerAngles().z, 7.5f, 1e-3f);
  EXPECT_NEAR(element->transform()->localScale().x, 0.5f, 1e-5f);
  FrameOf(0.25f);
  // t = 0.5 of the remaining 150: 50 + 75.
  EXPECT_EQ(rect()->anchoredPosition(), (Vector2{125, -25}));
}

// The start delay counts scaled game time, while the run itself counts unscaled time. A paused
// game therefore holds back an animation that is still waiting, but not one already under way.
TEST_F(UIAnimationSetTest, PausedGameTimeHoldsTheDelayButNotTheRun) {
  Anim delayed = Plain("delayed", 1.0f);
  delayed.startDelay = 0.5f;
  Make({Plain("running", 1.0f), delayed});
  set->Play("running");
  set->Play("delayed");
  engine::Time::SetTimeScale(0.0f);
  // Thirty frames of 1/60 s make half a second: half of the running animation, and none of the
  // delay.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_NEAR(set->Find("running")->progress, 0.5f, 1e-4f);
  EXPECT_EQ(set->Find("delayed")->progress, 0.0f);
  engine::Time::SetTimeScale(1.0f);
  // Forty-five frames are 0.75 s. The delay uses up 0.5 s of it, leaving about 0.25 of the
  // one-second run, hence the bounds of 0.2 and 0.3.
  for (int i = 0; i < 45; ++i) Frame();
  EXPECT_GT(set->Find("delayed")->progress, 0.2f);
  EXPECT_LT(set->Find("delayed")->progress, 0.3f);
}

TEST_F(UIAnimationSetTest, PlayResetPauseAndStop) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // set as their argument.
    void (*act)(UIAnimationSet&);
    bool playing;
    float progress;  // after the act and one more 0.1 s frame
  };
  const Case cases[] = {
      {"play without reset runs on", [](UIAnimationSet& s) { s.Play("a", false, nullptr); }, true,
       0.4f},
      {"play with reset starts over", [](UIAnimationSet& s) { s.Play("a"); }, true, 0.1f},
      {"pause keeps progress", [](UIAnimationSet& s) { s.Pause("a"); }, false, 0.3f},
      {"pause then play starts over",
       [](UIAnimationSet& s) {
         s.Pause("a");
         s.Play("a");
       },
       true, 0.1f},
      {"stop returns to zero", [](UIAnimationSet& s) { s.Stop("a"); }, false, 0.0f},
      {"stop all", [](UIAnimationSet& s) { s.StopAll(); }, false, 0.0f},
      {"pause all", [](UIAnimationSet& s) { s.PauseAll(); }, false, 0.3f},
      {"an unknown name changes nothing", [](UIAnimationSet& s) { s.Stop("b"); }, true, 0.4f},
  };
  for (const Case& c : cases) {
    // Gives each case a fresh element and set, so no progress leaks into the next one. The test
    // framework also calls both steps around the whole test, so they have to bear being repeated.
    SetUp();
    Make({Plain("a", 1.0f)});
    set->Play("a");
    // Three frames of 0.1 s bring progress to 0.3 before the act. One more frame then gives 0.4 if
    // it ran on, 0.1 if it started over and 0.3 if it was paused.
    for (int i = 0; i < 3; ++i) FrameOf(0.1f);
    c.act(*set);
    FrameOf(0.1f);
    EXPECT_EQ(set->Find("a")->playing, c.playing) << c.what;
    EXPECT_NEAR(set->Find("a")->progress, c.progress, 1e-4f) << c.what;
    TearDown();
  }
}

// Two animations ask to play on enable and the later one in the list wins. No frame is run before
// the checks, so the choice has to be made during activation itself.
TEST_F(UIAnimationSetTest, OnlyTheLastPlayOnEnableAnimationPlays) {
  Anim first = Plain("first", 1.0f), second = Plain("second", 1.0f), third = Plain("third", 1.0f);
  first.playOnEnable = second.playOnEnable = true;
  Make({first, second, third});
  EXPECT_FALSE(set->Find("first")->playing);
  EXPECT_TRUE(set->Find("second")->playing);
  EXPECT_FALSE(set->Find("third")->playing);
}

TEST_F(UIAnimationSetTest, CompletionActions) {
  struct Case {
    const char* what;
    Completion action;
    bool loop;
    // `playingAfter` is true even for the deactivated loop: the loop has already been set going
    // again, but an inactive element does not advance it.
    bool activeAfter, existsAfter, playingAfter;
  };
  const Case cases[] = {
      {"none keeps the element", Completion::None, false, true, true, false},
      {"a loop runs again", Completion::None, true, true, true, true},
      {"deactivate", Completion::Deactivate, false, false, true, false},
      {"deactivate ends a loop after its first run", Completion::Deactivate, true, false, true,
       true},
      {"destroy", Completion::Destroy, false, false, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    Anim a = Plain("a", 0.5f);
    a.loop = c.loop;
    a.completionAction = c.action;
    Make({a});
    int done = 0;
    set->Play("a", true, [&] { ++done; });
    // Tells whether the element still exists. After the destroy case `element` and `set` point at
    // freed objects, so they are read only while the handle still answers.
    engine::Handle<engine::GameObject> handle(element);
    for (int i = 0; i < 5; ++i) FrameOf(0.1f);
    EXPECT_EQ(done, 1) << c.what;
    FrameOf(0.1f);
    EXPECT_EQ(handle.Get() != nullptr, c.existsAfter) << c.what;
    if (handle.Get()) {
      EXPECT_EQ(element->activeSelf(), c.activeAfter) << c.what;
      EXPECT_EQ(set->Find("a")->playing, c.playingAfter) << c.what;
    }
    // A deactivated element stands still; a loop that stays active runs its callback each run.
    for (int i = 0; i < 5; ++i) FrameOf(0.1f);
    // Eleven frames of 0.1 s have passed, or 1.1 s. That covers a second run of 0.5 s but not a
    // third, so an active loop has called back twice.
    EXPECT_EQ(done, c.loop && c.activeAfter ? 2 : 1) << c.what;
    TearDown();
  }
}

TEST_F(UIAnimationSetTest, ReactivatingStartsThePlayOnEnableAnimationAgain) {
  Anim a = Plain("pop", 0.2f);
  a.playOnEnable = true;
  a.completionAction = Completion::Deactivate;
  Make({a});
  for (int i = 0; i < 3; ++i) FrameOf(0.1f);
  ASSERT_FALSE(element->activeSelf());
  // The finished run switched the element off, and switching it on again has to start the
  // animation from 0 at once, before any frame.
  element->SetActive(true);
  EXPECT_TRUE(set->Find("pop")->playing);
  EXPECT_EQ(set->Find("pop")->progress, 0.0f);
}

TEST_F(UIAnimationSetTest, APopInWaitingForItsDelayHoldsItsFirstScale) {
  Anim a = Full("pop", 0.5f);
  // Only the scale stays in use, so nothing else moves while the delay runs.
  a.position.use = a.rotation.use = a.color.use = false;
  a.startDelay = 0.3f;
  a.Scale.startAtZeroOnDelay = true;
  Make({a});
  Anim plain = a;
  plain.name = "plain";
  plain.Scale.startAtZeroOnDelay = false;
  set->Animations().push_back(plain);

  set->Play("pop");
  FrameOf(0.1f);
  // One frame of 0.1 s is still inside the 0.3 s delay. The curves at 0 give 0, 0 and the constant
  // 1, so z stays 1.
  EXPECT_EQ(element->transform()->localScale(), (Vector3{0, 0, 1}));

  // The first animation left the scale at zero, so it is put back to one and that animation is
  // stopped. Otherwise the check below could not tell whether the second one leaves the scale
  // alone while it waits.
  element->transform()->SetLocalScale({1, 1, 1});
  set->Stop("pop");
  set->Play("plain");
  FrameOf(0.1f);
  EXPECT_EQ(element->transform()->localScale(), (Vector3{1, 1, 1}));
}

TEST_F(UIAnimationSetTest, UIActionsReachTheSetByName) {
  Make({Plain("a", 1.0f)});
  engine::UIAction action;
  // The listener is bound by text, so renaming the component or its method breaks it without a
  // compile error. `Validate` catches that before `Invoke` and reports the field and the reason.
  action.AddPersistentListener(element, "UIAnimationSet.Play", engine::UIArg::String("a"));
  std::string field, error;
  ASSERT_TRUE(action.Validate(field, error)) << field << ": " << error;
  action.Invoke();
  EXPECT_TRUE(set->Find("a")->playing);
}

}  // namespace
