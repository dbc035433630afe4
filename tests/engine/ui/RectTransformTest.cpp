/*
 * Checks how UI rectangles are resolved from anchors, pivot, offsets and size into screen pixels,
 * and how the canvas scale enters into it. The tests build a small tree under a canvas, set
 * authored values and compare the result with edges worked out by hand. Screen values are pixels
 * with y pointing up and authored values are canvas units; at 1280 x 720 the scale is 1, so both
 * read the same. A new screen size reaches stored positions only through
 * Canvas::ForceUpdateCanvases(), so that call has to come between a resize and the checks.
 */
#include <cmath>

#include "UiTestSupport.h"

using namespace engine;
using uitest::UiTest;

namespace {

void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(got.xMin(), want.xMin(), 1e-2f);
  EXPECT_NEAR(got.yMin(), want.yMin(), 1e-2f);
  EXPECT_NEAR(got.xMax(), want.xMax(), 1e-2f);
  EXPECT_NEAR(got.yMax(), want.yMax(), 1e-2f);
}

class RectTransformTest : public UiTest {};

// The expected scale is (width / 1280)^(1 - match) * (height / 720)^match. At 800 x 480 the ratios
// are 0.625 and 0.6667, so a match of 0.5 gives sqrt(0.4167), about 0.6455. A zero side has no
// usable logarithm and must give 1 instead.
TEST_F(RectTransformTest, CanvasScaleMatchesWidthAndHeightHalfwayInLogSpace) {
  struct Case {
    Vector2 screen;
    float match, want;
  } cases[] = {
      {{1280, 720}, 0.5f, 1.0f},
      {{2560, 1440}, 0.5f, 2.0f},
      {{800, 480}, 0.5f, std::sqrt(800.0f / 1280.0f * 480.0f / 720.0f)},
      {{1280, 1440}, 0.5f, std::sqrt(2.0f)},  // taller window: between the two ratios
      {{1280, 1440}, 0.0f, 1.0f},             // follow the width
      {{1280, 1440}, 1.0f, 2.0f},             // follow the height
      {{0, 720}, 0.5f, 1.0f},                 // no surface yet
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Canvas::ScaleFactorFor(c.screen, {1280, 720}, c.match), c.want, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

// Expand takes the smaller of the two ratios, so one axis fits the reference exactly and the other
// gets extra room. For 2560 x 1080 the ratios are 2 and 1.5; 1.5 wins and the canvas measures
// about 1706.7 x 720 units.
TEST_F(RectTransformTest, AnExpandingCanvasKeepsTheWholeReferenceOnScreen) {
  GameObject* go = MakeCanvas();
  auto* canvas = go->GetComponent<Canvas>();
  canvas->SetScreenMatchMode(Canvas::ScreenMatchMode::Expand);
  struct Case {
    Vector2 screen;
    float want;
  } cases[] = {{{2560, 1080}, 1.5f}, {{1024, 768}, 0.8f}, {{800, 480}, 0.625f}, {{1280, 720}, 1}};
  for (const Case& c : cases) {
    Screen::Set(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(canvas->scaleFactor(), c.want, 1e-5f) << c.screen.x << "x" << c.screen.y;
    Vector2 units = RT(go)->rect().size();
    EXPECT_GE(units.x, 1280 - 0.01f);
    EXPECT_GE(units.y, 720 - 0.01f);
  }
}

// Stretched and fixed elements, resolved at two window sizes from the same authored values.
TEST_F(RectTransformTest, AnchorsAndPivotPlaceStretchedAndFixedElementsAtAnySize) {
  GameObject* canvas = MakeCanvas();
  GameObject* inset = Element("Inset", canvas);
  // With the anchors on opposite corners the offsets act as margins, offsetMin from the
  // bottom-left and offsetMax from the top-right. An inset at the top-right therefore needs
  // negative values.
  RT(inset)->SetAnchorMin({0, 0});
  RT(inset)->SetAnchorMax({1, 1});
  RT(inset)->SetOffsetMin({10, 20});
  RT(inset)->SetOffsetMax({-30, -40});
  GameObject* corner = Element("Corner", canvas);  // fixed size, hung from the top-right
  RT(corner)->SetAnchorMin({1, 1});
  RT(corner)->SetAnchorMax({1, 1});
  RT(corner)->SetPivot({1, 1});
  RT(corner)->SetAnchoredPosition({-20, -10});
  RT(corner)->SetSizeDelta({200, 50});
  GameObject* bar = Element("Bar", canvas);  // stretched across the bottom, fixed height
  // On a stretched axis sizeDelta is added to the anchored span, so -40 leaves 20 units free on
  // each side of the centred pivot. On y the anchors coincide, and 80 is the height itself.
  RT(bar)->SetAnchorMin({0, 0});
  RT(bar)->SetAnchorMax({1, 0});
  RT(bar)->SetPivot({0.5f, 0});
  RT(bar)->SetAnchoredPosition({0, 10});
  RT(bar)->SetSizeDelta({-40, 80});
  GameObject* centre = Element("Centre", canvas);  // defaults: centred 100 x 100
  GameObject* fill = Element("Fill", corner);      // inside the corner panel, 5 units in
  RT(fill)->SetAnchorMin({0, 0});
  RT(fill)->SetAnchorMax({1, 1});
  RT(fill)->SetSizeDelta({-10, -10});

  // The second size has a different aspect ratio from the reference, which gives a fractional
  // scale of about 0.6455.
  for (Vector2 screen : {Vector2{1280, 720}, Vector2{800, 480}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" +
                 std::to_string(static_cast<int>(screen.y)));
    Screen::Set(static_cast<int>(screen.x), static_cast<int>(screen.y));
    Canvas::ForceUpdateCanvases();
    float s = canvas->GetComponent<Canvas>()->scaleFactor();
    EXPECT_NEAR(s, Canvas::ScaleFactorFor(screen, {1280, 720}, 0.5f), 1e-6f);
    float W = screen.x, H = screen.y;
    ExpectRect(RT(canvas)->screenRect(), Rect(0, 0, W, H), "canvas");
    ExpectRect(RT(inset)->screenRect(), Rect::MinMax(10 * s, 20 * s, W - 30 * s, H - 40 * s),
               "inset");
    // The right edge is 20 units in and the left edge another 200, hence 220; vertically 10 + 50
    // gives 60.
    ExpectRect(RT(corner)->screenRect(),
               Rect::MinMax(W - 220 * s, H - 60 * s, W - 20 * s, H - 10 * s), "corner");
    ExpectRect(RT(bar)->screenRect(), Rect::MinMax(20 * s, 10 * s, W - 20 * s, 90 * s), "bar");
    ExpectRect(RT(centre)->screenRect(),
               Rect::MinMax(W / 2 - 50 * s, H / 2 - 50 * s, W / 2 + 50 * s, H / 2 + 50 * s),
               "centre");
    ExpectRect(RT(fill)->screenRect(),
               Rect::MinMax(W - 215 * s, H - 55 * s, W - 25 * s, H - 15 * s), "fill");
    // Local sizes stay in canvas units; the stored transform follows the layout.
    EXPECT_NEAR(RT(inset)->rect().width, W / s - 40, 1e-2f);
    EXPECT_NEAR(RT(corner)->rect().width, 200, 1e-4f);
    // The pivot is (1, 1), so the position is the panel's top-right corner and not its centre.
    Vector3 pivot = RT(corner)->position();
    EXPECT_NEAR(pivot.x, W - 20 * s, 1e-2f);
    EXPECT_NEAR(pivot.y, H - 10 * s, 1e-2f);
  }
}

// Setting the screen size alone must not move anything: the corner's position stays at 1280 until
// the next layout pass. Code that reads a position right after a resize still sees the old layout.
TEST_F(RectTransformTest, LayoutFollowsTheScreenOnlyWhenBroughtUpToDate) {
  GameObject* canvas = MakeCanvas();
  GameObject* corner = Element("Corner", canvas);
  RT(corner)->SetAnchorMin({1, 1});
  RT(corner)->SetAnchorMax({1, 1});
  RT(corner)->SetPivot({1, 1});
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(RT(corner)->position().x, 1280, 1e-3f);
  Screen::Set(640, 360);
  EXPECT_NEAR(RT(corner)->position().x, 1280, 1e-3f);
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(RT(corner)->position().x, 640, 1e-3f);
  EXPECT_NEAR(RT(corner)->screenRect().xMin(), 640 - 50, 1e-3f);  // 100 units at scale 0.5
}

// sizeDelta, the offsets and rect() describe one rectangle and must agree at once, with no layout
// pass in between.
TEST_F(RectTransformTest, SizeWithCurrentAnchorsAndOffsetsAgree) {
  GameObject* canvas = MakeCanvas();
  GameObject* parent = Element("Parent", canvas);
  Place(parent, {0, 0}, {400, 300});
  GameObject* child = Element("Child", parent);
  RT(child)->SetAnchorMin({0.25f, 0});
  RT(child)->SetAnchorMax({0.75f, 0});
  RT(child)->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
  RT(child)->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 40);
  EXPECT_FLOAT_EQ(RT(child)->sizeDelta().x, 100);  // 300 wanted, 200 from the anchors
  EXPECT_FLOAT_EQ(RT(child)->sizeDelta().y, 40);
  EXPECT_FLOAT_EQ(RT(child)->rect().width, 300);
  EXPECT_FLOAT_EQ(RT(child)->rect().height, 40);
  // Growing the parent stretches the anchored range only.
  RT(parent)->SetSizeDelta({800, 300});
  // The anchors now span half of 800, so 400 plus the unchanged sizeDelta of 100 gives 500.
  EXPECT_FLOAT_EQ(RT(child)->rect().width, 500);
  // Writing the offsets back unchanged must change nothing. A setter that also shifted the
  // opposite corner would show up here as a different size.
  Vector2 oMin = RT(child)->offsetMin(), oMax = RT(child)->offsetMax();
  RT(child)->SetOffsetMin(oMin);
  RT(child)->SetOffsetMax(oMax);
  EXPECT_EQ(RT(child)->sizeDelta(), (Vector2{100, 40}));
}

// Moving an element through the plain transform keeps the anchored position in step, also
// across a change of parent with different anchors' reference points.
TEST_F(RectTransformTest, TransformMovesAndReparentingKeepTheAnchoredPositionInStep) {
  GameObject* canvas = MakeCanvas();
  GameObject* a = Element("A", canvas);
  Place(a, {-300, 0}, {400, 300});
  GameObject* b = Element("B", canvas);
  Place(b, {300, 100}, {200, 100});
  GameObject* item = Element("Item", a);
  // Anchors and pivot all sit at the top-left, so the anchored position is the distance from the
  // parent's top-left corner to the item's: (-190, 130) less (-200, 150) gives (10, -20).
  RT(item)->SetAnchorMin({0, 1});
  RT(item)->SetAnchorMax({0, 1});
  RT(item)->SetPivot({0, 1});
  RT(item)->SetSizeDelta({50, 20});
  // The top-left corner of A is (-200, 150) in A's space.
  RT(item)->SetLocalPosition({-190, 130, 0});
  EXPECT_NEAR(RT(item)->anchoredPosition().x, 10, 1e-4f);
  EXPECT_NEAR(RT(item)->anchoredPosition().y, -20, 1e-4f);

  Canvas::ForceUpdateCanvases();
  Rect before = RT(item)->screenRect();
  RT(item)->SetParent(RT(b));
  ExpectRect(RT(item)->screenRect(), before, "world kept across the new parent");
  // The second check catches an anchored position left over from the old parent, which a layout
  // pass would turn into a jump on screen.
  Canvas::ForceUpdateCanvases();
  ExpectRect(RT(item)->screenRect(), before, "and after the layout pass");
  // B's top-left corner is (200, 150) on the canvas; A's was (-500, 150).
  EXPECT_NEAR(RT(item)->anchoredPosition().x, 10 - 700, 1e-3f);
  EXPECT_NEAR(RT(item)->anchoredPosition().y, -20, 1e-3f);
}

TEST_F(RectTransformTest, RotatedAndScaledElementsMapCornersAndPoints) {
  GameObject* canvas = MakeCanvas();
  GameObject* e = Element("E", canvas);
  Place(e, {100, 0}, {200, 100});
  // The scale applies before the rotation: 200 x 100 becomes 400 x 100, then stands upright as 100
  // wide and 400 tall.
  RT(e)->SetLocalRotation(Quaternion::RollDeg(90));
  RT(e)->SetLocalScale({2, 1, 1});
  Vector3 c[4];
  RT(e)->GetWorldCorners(c);
  // Centre at (740, 360); local x (scaled by 2) now points up, local y points left.
  EXPECT_NEAR(c[0].x, 740 + 50, 1e-3f);  // bottom-left: x -100 * 2 -> down 200, y -50 -> right 50
  EXPECT_NEAR(c[0].y, 360 - 200, 1e-3f);
  EXPECT_NEAR(c[2].x, 740 - 50, 1e-3f);
  EXPECT_NEAR(c[2].y, 360 + 200, 1e-3f);
  // A point 190 above the centre is inside only because the half height is now 200, and one 100 to
  // the right is outside because the half width is 50. Testing against the scaled but unrotated
  // box would get both wrong.
  EXPECT_TRUE(RT(e)->ContainsScreenPoint({740, 550}));
  EXPECT_FALSE(RT(e)->ContainsScreenPoint({840, 360}));
  Vector2 local;
  // 100 pixels up lies along local x, and undoing the scale of 2 leaves 50.
  ASSERT_TRUE(RT(e)->ScreenPointToLocalPoint({740, 460}, local));
  EXPECT_NEAR(local.x, 50, 1e-3f);
  EXPECT_NEAR(local.y, 0, 1e-3f);
}

TEST_F(RectTransformTest, CopiesKeepTheirRectangle) {
  GameObject* canvas = MakeCanvas();
  GameObject* e = Element("E", canvas);
  RT(e)->SetAnchorMin({0, 0});
  RT(e)->SetAnchorMax({1, 0});
  RT(e)->SetPivot({0, 0});
  RT(e)->SetAnchoredPosition({5, 6});
  RT(e)->SetSizeDelta({-10, 30});
  GameObject* copy = Instantiate(e, RT(canvas));
  auto* c = RT(copy);
  EXPECT_EQ(c->anchorMin(), (Vector2{0, 0}));
  EXPECT_EQ(c->anchorMax(), (Vector2{1, 0}));
  EXPECT_EQ(c->pivot(), (Vector2{0, 0}));
  EXPECT_EQ(c->anchoredPosition(), (Vector2{5, 6}));
  EXPECT_EQ(c->sizeDelta(), (Vector2{-10, 30}));
  Canvas::ForceUpdateCanvases();
  ExpectRect(c->screenRect(), RT(e)->screenRect(), "copy");
}

}  // namespace

// When only some elements moved, a canvas lays out their branches alone: what it then holds
// (places, clips, draw order) must be what a whole layout gives.
TEST_F(RectTransformTest, MovedBranchesAreLaidOutAsAWholeLayoutWouldLayThem) {
  GameObject* canvas = MakeCanvas();
  GameObject* other = MakeCanvas();
  GameObject* panel = Element("Panel", canvas);
  Place(panel, {100, 50}, {600, 400});
  panel->AddComponent<RectMask2D>();
  panel->AddComponent<Image>();
  GameObject* row = Element("Row", panel);
  Place(row, {0, 150}, {500, 80});
  row->AddComponent<Image>();
  GameObject* label = Element("Label", row);
  Place(label, {-100, 0}, {200, 40});
  label->AddComponent<Image>();
  GameObject* badge = Element("Badge", canvas);
  Place(badge, {-500, 300}, {60, 60});
  badge->AddComponent<Image>();
  Element("Lone", other)->AddComponent<Image>();
  // Settles both canvases first, so the next update has only a step's own moves to deal with.
  Canvas::ForceUpdateCanvases();

  auto* c = canvas->GetComponent<Canvas>();
  // Copies the draw items into plain values, so a snapshot outlives the next layout. The order of
  // the graphic pointers records the draw order.
  auto held = [&] {
    std::pair<std::vector<const Graphic*>, std::vector<float>> v;
    for (const Canvas::DrawItem& it : c->drawItems()) {
      v.first.push_back(it.graphic);
      for (const Rect& r : {it.bounds, it.clip})
        for (float f : {r.xMin(), r.yMin(), r.xMax(), r.yMax()}) v.second.push_back(f);
      v.second.push_back(it.clipped ? 1.0f : 0.0f);
    }
    return v;
  };
  // Moves add up from step to step, as nothing is put back in between.
  struct Step {
    std::vector<std::pair<GameObject*, Vector2>> moves;
    const char* what;
  } steps[] = {
      {{{row, {40, 260}}}, "a row half out through the mask"},
      {{{label, {120, -10}}}, "a child of the moved row"},
      {{{badge, {0, 0}}}, "an element outside the mask"},
      {{{panel, {-50, 0}}, {label, {0, 30}}}, "a mask and an element below it together"},
  };
  for (const Step& s : steps) {
    for (auto [go, to] : s.moves) RT(go)->SetAnchoredPosition(to);
    RT(label)->SetLocalRotation(Quaternion::RollDeg(10));
    Canvas::ForceUpdateCanvases();
    // This has to be read before the whole layout below replaces it. The comparison is exact, so
    // both ways of laying out must yield identical floats.
    auto branches = held();
    c->SetScreenMatchMode(c->screenMatchMode());  // the next update lays out the whole canvas
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(branches, held()) << s.what;
  }
}
