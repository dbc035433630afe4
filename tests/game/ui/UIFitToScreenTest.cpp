// Windows grow on a tall screen as far as their content still fits, and a screen's stretched
// shade keeps covering the whole screen while it grows.

#include <string>

#include "GameUiTestSupport.h"
#include "game/ui/UIFitToScreen.h"

using engine::Canvas;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using game::UIFitToScreen;

namespace {

RectTransform* RT(engine::GameObject* go) {
  return RectTransform::Of(go->transform());
}

class UIFitToScreenTest : public gameui::GameUiTest {};

// `FitScale` takes the content size, canvas size, reference size, margin and cap. The wanted
// growth is the root of the canvas height over the reference height: 1920 / 720 is 2.667, whose
// root is 1.63299. Width can limit it: 1280 less two margins of 24 is 1232, and over a content
// width of 1000 that gives 1.232. The result does not drop below 1, even where 1232 / 1400 would
// ask for 0.88. A content width of 0 gives 1 as well.
TEST(UIFitToScreenScale, GrowsOnlyOnTallCanvasesAndNeverPastTheContentOrTheCap) {
  const Vector2 ref{1280, 720};
  struct Case {
    const char* what;
    Vector2 content, canvas;
    float maxScale, want;
  };
  const Case cases[] = {
      {"the reference itself", {600, 400}, {1280, 720}, 2, 1},
      {"a wide screen keeps the layout", {600, 400}, {1707, 720}, 2, 1},
      // 640 x 960 seen through the expanding canvas: 1280 x 1920 units.
      {"a tall phone: by the root of the extra height", {600, 400}, {1280, 1920}, 2, 1.63299f},
      {"limited by the cap", {600, 400}, {1280, 1920}, 1.25f, 1.25f},
      {"limited by the width, with the margins", {1000, 400}, {1280, 1920}, 2, 1.232f},
      {"content wider than the canvas stays as authored", {1400, 400}, {1280, 720}, 2, 1},
      {"no content: left alone", {0, 400}, {1280, 1920}, 2, 1},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(UIFitToScreen::FitScale(c.content, c.canvas, ref, 24, c.maxScale), c.want, 1e-3f)
        << c.what;
}

TEST_F(UIFitToScreenTest, AStretchedScreenGrowsItsWindowAndStillCoversTheScreen) {
  engine::GameObject* root = Element("Canvas");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->SetReferenceResolution({1280, 720});
  // Expand takes the smaller of the two screen ratios. On 640 x 960 these are 0.5 and 1.33, so the
  // factor is 0.5 and the canvas becomes 1280 x 1920 units.
  canvas->SetScreenMatchMode(Canvas::ScreenMatchMode::Expand);
  engine::GameObject* shade = Element("Shade", root);
  // Anchors on opposite corners with no size delta make the shade follow the canvas size.
  RT(shade)->SetAnchorMin({0, 0});
  RT(shade)->SetAnchorMax({1, 1});
  RT(shade)->SetSizeDelta({0, 0});
  engine::GameObject* window = Element("Window", shade);
  Place(window, {0, 0}, {600, 400});
  engine::GameObject* corner = Element("Close", shade);  // anchored to the shade's top right
  RT(corner)->SetAnchorMin({1, 1});
  RT(corner)->SetAnchorMax({1, 1});
  // With the pivot in its own top right corner, position (0, 0) puts the button's corner exactly
  // on the shade's corner.
  RT(corner)->SetPivot({1, 1});
  Place(corner, {0, 0}, {40, 40});
  auto* fit = shade->AddComponent<UIFitToScreen>();
  fit->SetContent({600, 400});

  // The first size comes back at the end to show that the scale also shrinks to 1 again and does
  // not build up over changes.
  for (Vector2 screen : {Vector2{1280, 720}, Vector2{640, 960}, Vector2{1280, 720}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" +
                 std::to_string(static_cast<int>(screen.y)));
    engine::Screen::Set(static_cast<int>(screen.x), static_cast<int>(screen.y));
    // The frame lets the fit react to the new screen size, and the forced update then settles the
    // layout. Both have to happen before any rectangle is read.
    Frame();
    Canvas::ForceUpdateCanvases();
    float pixels = canvas->scaleFactor();  // 1 at 720p, 0.5 on the phone
    float want = screen.y > screen.x ? 1.63299f : 1.0f;
    EXPECT_NEAR(fit->scale(), want, 1e-3f);
    Rect s = RT(shade)->screenRect();
    EXPECT_NEAR(s.xMin(), 0, 0.5f);
    EXPECT_NEAR(s.yMin(), 0, 0.5f);
    EXPECT_NEAR(s.xMax(), screen.x, 0.5f);
    EXPECT_NEAR(s.yMax(), screen.y, 0.5f);
    Rect w = RT(window)->screenRect();
    // Canvas units times the factor give pixels: on the tall screen 600 x 1.63299 x 0.5 is about
    // 490.
    EXPECT_NEAR(w.width, 600 * want * pixels, 0.5f);
    EXPECT_NEAR(w.center().x, screen.x / 2, 0.5f);
    EXPECT_NEAR(w.center().y, screen.y / 2, 0.5f);
    Rect c = RT(corner)->screenRect();
    EXPECT_NEAR(c.xMax(), screen.x, 0.5f) << "the corner stays in the corner";
    EXPECT_NEAR(c.yMax(), screen.y, 0.5f);
  }
}

}  // namespace
