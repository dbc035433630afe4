#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"

using namespace engine;
using uitest::UiTest;

namespace {

// A 400 x 300 view in the middle of a 1280 x 720 screen (pixels = canvas units) over a list
// of ten 100-unit rows, with a vertical bar on its right edge.
class ScrollRectTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    GameObject* canvas = MakeCanvas();
    GameObject* content = nullptr;
    scroll = MakeScrollList(canvas, content);
    GameObject* view = scroll->gameObject();
    for (int i = 0; i < 10; ++i) {
      auto* b = content->transform()->GetChild(i)->gameObject()->GetComponent<Button>();
      rowClicks += b->onClick.AddListener([this, i] { clicked.push_back(i); });
    }

    GameObject* bar = Element("Bar", view);
    RT(bar)->SetAnchorMin({1, 0});
    RT(bar)->SetAnchorMax({1, 1});
    RT(bar)->SetPivot({1, 0.5f});
    RT(bar)->SetSizeDelta({20, 0});
    bar->AddComponent<Image>();
    GameObject* area = Element("Area", bar);
    RT(area)->SetAnchorMin({0, 0});
    RT(area)->SetAnchorMax({1, 1});
    RT(area)->SetSizeDelta({0, 0});
    GameObject* handle = Element("Handle", area);
    RT(handle)->SetSizeDelta({0, 0});
    handle->AddComponent<Image>();
    scrollbar = bar->AddComponent<Scrollbar>();
    scrollbar->SetDirection(Scrollbar::Direction::BottomToTop);
    scrollbar->SetHandleRect(RT(handle));
    scroll->SetVerticalScrollbar(scrollbar);
    contentRect = RT(content);
    Frame();
  }
  float contentY() const { return contentRect->anchoredPosition().y; }

  ScrollRect* scroll = nullptr;
  Scrollbar* scrollbar = nullptr;
  RectTransform* contentRect = nullptr;
  std::vector<int> clicked;
  engine::Connections rowClicks;
};

TEST_F(ScrollRectTest, TheScrollBarShowsAndMovesTheContent) {
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);  // top of the list
  EXPECT_FLOAT_EQ(scrollbar->value(), 1.0f);
  EXPECT_NEAR(scrollbar->size(), 0.3f, 1e-5f);

  scrollbar->SetValue(0);
  EXPECT_NEAR(contentY(), 700, 1e-3f);  // bottom row at the bottom of the view
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-5f);

  // Drag the handle by its middle from the bottom to halfway: the handle travels 210 pixels
  // (300 - 30% of it), so halfway is 105 pixels up.
  Frame();
  Rect handle = scrollbar->handleRect()->screenRect();
  EXPECT_NEAR(handle.yMin(), 210, 1e-3f);
  Vector2 grab = handle.center();
  Mouse(grab, true);
  Mouse(grab + Vector2{0, 50}, true);
  Mouse(grab + Vector2{0, 105}, true);
  Mouse(grab + Vector2{0, 105}, false);
  EXPECT_NEAR(scrollbar->value(), 0.5f, 1e-4f);
  EXPECT_NEAR(contentY(), 350, 1e-2f);
  EXPECT_TRUE(clicked.empty());

  // A click on the track above the handle pages up by the handle's length.
  Mouse({830, 500}, true);
  Mouse({830, 500}, false);
  EXPECT_NEAR(scrollbar->value(), 0.8f, 1e-4f);
  EXPECT_NEAR(contentY(), 140, 1e-2f);
}

TEST_F(ScrollRectTest, DraggingTheListScrollsItAndCancelsTheRowsClick) {
  scroll->SetMovementType(ScrollRect::MovementType::Clamped);
  scroll->SetInertia(false);
  Vector2 row1{620, 510 - 145};  // middle of row 1
  Finger(row1, true);
  Finger(row1 + Vector2{0, 5}, true);  // under the drag threshold
  Finger(row1 + Vector2{0, 200}, true);
  EXPECT_NEAR(contentY(), 200, 1e-3f);
  Finger(row1 + Vector2{0, 900}, true);  // far past the end: held at the last row
  EXPECT_NEAR(contentY(), 700, 1e-3f);
  Finger(row1 + Vector2{0, 900}, false);
  EXPECT_TRUE(clicked.empty());

  // A tap without movement still reaches the row under it, now that the list moved.
  Vector2 bottom{620, 265};  // row 9 now spans 220 to 310
  Finger(bottom, true);
  Finger(bottom, false);
  EXPECT_EQ(clicked, (std::vector<int>{9}));
  // Rows scrolled out of the view cannot be hit through the mask.
  Finger({620, 600}, true);
  Finger({620, 600}, false);
  EXPECT_EQ(clicked, (std::vector<int>{9}));
}

TEST_F(ScrollRectTest, ElasticPullSpringsBackOnUnscaledTime) {
  Time::SetTimeScale(0);
  Vector2 p{620, 300};
  Finger(p, true);
  Finger(p + Vector2{0, -20}, true);
  Finger(p + Vector2{0, -120}, true);  // pulled 100 down past the top
  float pulled = contentY();
  EXPECT_LT(pulled, -10);
  EXPECT_GT(pulled, -100);  // follows less and less
  Finger(p + Vector2{0, -120}, false);
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_NEAR(contentY(), 0, 0.5f);
  Time::SetTimeScale(1);
}

TEST_F(ScrollRectTest, TheWheelScrollsByTheSensitivityAndStopsAtTheEnds) {
  Input::FrameState s;
  s.mousePresent = true;
  s.mouse = {640, 360};
  s.scroll = {0, -2};  // towards the user: further down the list
  Frame(s);
  EXPECT_NEAR(contentY(), 60, 1e-3f);
  s.scroll = {0, 5};
  Frame(s);
  EXPECT_NEAR(contentY(), 0, 1e-3f);
  s.mouse = {100, 100};  // outside the view: nothing scrolls
  s.scroll = {0, -2};
  Frame(s);
  EXPECT_NEAR(contentY(), 0, 1e-3f);
}

}  // namespace
