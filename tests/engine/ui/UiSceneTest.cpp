/*
 * Checks the "ui_test" scene as a whole, through the real frame loop. The first test works out the
 * expected rectangles in canvas units, scales them to pixels and compares them with the laid-out
 * elements. The second feeds in a recorded replay frame by frame and looks at the status text, the
 * popup and the input's focus. Both look objects up in the active scene after LoadSceneNow, not
 * through the fixture's own `scene`.
 */
#include <string>

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/input/Replay.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using namespace engine;
using uitest::UiTest;

namespace {

// The shipped UI test scene: a panel with a text input and buttons beside a scroll view of
// 100 buttons (assets/scenes/ui_test.json, made by tests/fixtures/ui/make_ui_test.py).
class UiSceneTest : public UiTest {
 protected:
  // The object must have a RectTransform, since RT casts without a check.
  RectTransform* At(const std::string& path) {
    GameObject* go = SceneManager::GetActiveScene()->Find(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? RT(go) : nullptr;
  }
  std::string Status() {
    return SceneManager::GetActiveScene()
        ->Find("Canvas/Panel/Status")
        ->GetComponent<Text>()
        ->text();
  }
};

// Compares the four edges in pixels, with a small tolerance for float rounding.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(got.xMin(), want.xMin(), 0.05f);
  EXPECT_NEAR(got.yMin(), want.yMin(), 0.05f);
  EXPECT_NEAR(got.xMax(), want.xMax(), 0.05f);
  EXPECT_NEAR(got.yMax(), want.yMax(), 0.05f);
}

TEST_F(UiSceneTest, LaysOutTheListTheInputAndThePanelsAtTwoWindowSizes) {
  for (Vector2 screen : {Vector2{1280, 720}, Vector2{800, 480}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" +
                 std::to_string(static_cast<int>(screen.y)));
    Screen::Set(static_cast<int>(screen.x), static_cast<int>(screen.y));
    // The size is set before the load and one frame runs after it, so the rectangles read below
    // belong to that size.
    SceneManager::LoadSceneNow("ui_test");
    Frame();
    float s = Canvas::ScaleFactorFor(screen, {1280, 720}, 0.5f);
    float cw = screen.x / s, ch = screen.y / s;  // the screen in canvas units
    // Takes edges, not a size, with y counted up from the bottom. At 1280 x 720, s is 1 and the
    // panel spans x 40 to 620 and y 40 to 610.
    auto px = [s](float x0, float y0, float x1, float y1) {
      return Rect::MinMax(x0 * s, y0 * s, x1 * s, y1 * s);
    };
    ExpectRect(At("Canvas")->screenRect(), Rect(0, 0, screen.x, screen.y), "canvas");
    ExpectRect(At("Canvas/Panel")->screenRect(), px(40, 40, cw / 2 - 20, ch - 110), "panel");
    ExpectRect(At("Canvas/List")->screenRect(), px(cw / 2 + 20, 40, cw - 40, ch - 110), "list");
    ExpectRect(At("Canvas/Panel/NameInput")->screenRect(), px(60, ch - 240, cw / 2 - 40, ch - 180),
               "input");
    ExpectRect(At("Canvas/Panel/NameInput/Text")->screenRect(),
               px(72, ch - 240, cw / 2 - 52, ch - 180), "input text");
    ExpectRect(At("Canvas/Panel/Hide")->screenRect(), px(60, 60, 280, 124), "hide");
    ExpectRect(At("Canvas/Panel/Show")->screenRect(), px(cw / 2 - 260, 60, cw / 2 - 40, 124),
               "show");
    // cw / 4 + 10 is the panel's middle: 330 for a width of 1280, halfway between 40 and 620.
    ExpectRect(At("Canvas/Panel/Popup")->screenRect(),
               px(cw / 4 + 10 - 190, ch / 2 - 75 - 75, cw / 4 + 10 + 190, ch / 2 - 75 + 75),
               "popup");
    ExpectRect(At("Canvas/List/Scrollbar")->screenRect(), px(cw - 64, 40, cw - 40, ch - 110),
               "scroll bar");
    // Every row: the list's width less the bar and the margins, one pitch apart from the top.
    for (int i = 1; i <= 100; ++i) {
      // At 1280 x 720 row 1 spans y 605 down to 545 and row 2 starts at 535. Row 100 ends at
      // -6385, far below the view, and still has its full rectangle.
      float top = ch - 110 - 5 - 70.0f * static_cast<float>(i - 1);
      ExpectRect(At("Canvas/List/Content/Item " + std::to_string(i))->screenRect(),
                 px(cw / 2 + 30, top - 60, cw - 80, top), "item " + std::to_string(i));
    }
    ExpectRect(At("Canvas/List/Content/Item 7/Label")->screenRect(),
               At("Canvas/List/Content/Item 7")->screenRect(), "item label");
    // At the top of the list, with the handle at the top of its track and sized to the view.
    auto* list = At("Canvas/List")->gameObject()->GetComponent<ScrollRect>();
    EXPECT_NEAR(list->verticalNormalizedPosition(), 1.0f, 1e-5f);
    Rect handle = At("Canvas/List/Scrollbar/Sliding/Handle")->screenRect();
    EXPECT_NEAR(handle.yMax(), (ch - 110 - 3) * s, 0.05f);
    // The handle gets the view's share of the content: at 1280 x 720, 570 / 7010 of a 564-unit
    // track, about 45.9 units.
    EXPECT_NEAR(handle.height, (ch - 150 - 6) * (ch - 150) / 7010.0f * s, 0.05f);
  }
}

TEST_F(UiSceneTest, ClicksFromAReplayReachTheRightButtons) {
  SceneManager::LoadSceneNow("ui_test");
  Replay replay = Replay::Load(std::string(QT_TEST_FIXTURES) + "/ui/ui_clicks.json");
  Scene* s = SceneManager::GetActiveScene();
  auto* input = s->Find("Canvas/Panel/NameInput")->GetComponent<InputField>();
  GameObject* popup = s->Find("Canvas/Panel/Popup");
  auto* list = s->Find("Canvas/List")->GetComponent<ScrollRect>();
  // Frames must ascend, because `next` waits for an exact match before it moves on. Rows that
  // repeat a status catch a click that should not have landed.
  struct Check {
    uint64_t frame;
    const char* status;
    bool popupShown;
  } checks[] = {
      {4, "Nothing clicked yet", true}, {8, "Item 3 clicked", true}, {15, "Popup hidden", false},
      {23, "Popup hidden", false},      {28, "Popup shown", true},   {33, "Popup shown", true},
      {36, "Name entered", true},       {85, "Name entered", true},  {93, "Item 8 clicked", true},
  };
  size_t next = 0;
  LogCapture log;
  for (uint64_t frame = 0; frame < 100; ++frame) {
    // Input is set before the frame that uses it, and the checks below see the state after that
    // frame.
    Input::SetFrameState(replay.Step(frame, 1280, 720));
    Engine::instance().RunFrame(1.0f / 60.0f);
    if (frame == 31) {
      EXPECT_TRUE(input->isFocused());
    }
    if (frame == 36) {
      EXPECT_FALSE(input->isFocused());
    }
    if (next < std::size(checks) && checks[next].frame == frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      EXPECT_EQ(Status(), checks[next].status);
      EXPECT_EQ(popup->activeSelf(), checks[next].popupShown);
      ++next;
    }
  }
  EXPECT_EQ(next, std::size(checks));
  // Position 1 is the top. With 7010 - 570 = 6440 units to scroll, below 0.97 means the list moved
  // by more than about 193 units.
  EXPECT_LT(list->verticalNormalizedPosition(), 0.97f);  // the drag scrolled the list
  for (const std::string& l : log.lines()) EXPECT_EQ(l.find("[ui]"), std::string::npos) << l;
}

}  // namespace
