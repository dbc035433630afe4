/*
 * Checks how a panel closes, how a text watch reports changes, and the wording of the locked-level
 * notice. The panel tests attach hide animations to a root and its child window, call `Hide` and
 * step time with `Run` to see when the root goes inactive. Both fixture tests advance in frames of
 * 0.05 s, so the times they use are multiples of that.
 */
#include <string>

#include "GameUiTestSupport.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIAction.h"
#include "game/ui/UIAnimationSet.h"
#include "game/ui/UILockedLevelNotice.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UITextWatch.h"

using game::UIAnimationSet;
using Anim = game::UIAnimationSet::Animation;

namespace {

class UIPanelTest : public gameui::GameUiTest {
 protected:
  void Run(float sec) {
    // The small allowance absorbs float rounding in `t`, so that 0.1 s gives two frames and not a
    // third.
    for (float t = 0; t < sec - 1e-4f; t += 0.05f) {
      engine::Input::SetFrameState({});
      engine::Engine::instance().RunFrame(0.05f);
    }
  }
  static Anim Hide(float sec) {
    Anim a;
    // The panel finds its closing animation by this name, so the constant is used instead of a
    // literal.
    a.name = game::UIPanel::HIDE;
    a.duration = sec;
    return a;
  }
};

TEST_F(UIPanelTest, APanelLeavesWhenItsLongestHideAnimationEndsAndTakesNoKeysMeanwhile) {
  struct Case {
    float rootSec, windowSec;  // 0: no hide animation there
    float goneAfterSec;        // 0: at once
  };
  // The last case has both: 0.1 s on the root and 0.3 s on the window. The panel has to wait for
  // the longer one, although it belongs to a child.
  for (const Case& c : {Case{0, 0, 0}, Case{0.2f, 0, 0.2f}, Case{0.1f, 0.3f, 0.3f}}) {
    engine::GameObject* root = Element("Panel" + std::to_string(c.windowSec));
    engine::GameObject* window = Element("Window", root);
    auto* scope = root->AddComponent<engine::FocusScope>();
    auto* panel = root->AddComponent<game::UIPanel>();
    if (c.rootSec > 0) root->AddComponent<UIAnimationSet>()->Animations() = {Hide(c.rootSec)};
    if (c.windowSec > 0) window->AddComponent<UIAnimationSet>()->Animations() = {Hide(c.windowSec)};
    panel->Hide();
    if (c.goneAfterSec == 0) {
      EXPECT_FALSE(root->activeSelf());
      continue;
    }
    EXPECT_TRUE(root->activeSelf());
    EXPECT_TRUE(panel->hiding());
    EXPECT_FALSE(scope->enabled()) << "no key confirms a button on its way out";
    // Stops 0.1 s short of the end, then goes 0.05 s past it. For 0.3 s that means still active at
    // 0.2 and gone by 0.35.
    Run(c.goneAfterSec - 0.1f);
    EXPECT_TRUE(root->activeSelf()) << c.goneAfterSec;
    Run(0.15f);
    EXPECT_FALSE(root->activeSelf()) << c.goneAfterSec;
    // Shown again it is whole: its scope takes keys again.
    panel->Show();
    EXPECT_TRUE(root->activeSelf());
    EXPECT_TRUE(scope->enabled());
    EXPECT_FALSE(panel->hiding());
  }
}

TEST_F(UIPanelTest, ATextWatchAnswersEachChangeOnce) {
  engine::GameObject* go = Element("Score");
  auto* text = go->AddComponent<engine::Text>();
  text->SetText("0");
  // The element is off while the watch gets its text, so the watch first wakes with "0" as the
  // text it compares against.
  go->SetActive(false);
  auto* watch = go->AddComponent<game::UITextWatch>();
  watch->SetText(text);
  go->SetActive(true);
  int changes = 0;
  auto counting = watch->onChange.AddListener([&] { ++changes; });
  Run(0.1f);
  EXPECT_EQ(changes, 0) << "what it said at the start is no change";
  text->SetText("1");
  Run(0.1f);
  EXPECT_EQ(changes, 1);
  // Two changes fall between frames and count as one, because the watch compares once a frame.
  text->SetText("2");
  text->SetText("3");
  Run(0.05f);
  EXPECT_EQ(changes, 2) << "one answer a frame";
}

TEST(UILockedLevelNoticeTest, SaysWhichLevelOpensIt) {
  // The first number is the locked level, the second the one that opens it.
  EXPECT_EQ(game::UILockedLevelNotice::Message(7, 3), "Level 7 is locked: finish level 3 first");
}

}  // namespace
