/*
 * Drives the UI's pointer handling frame by frame and checks which graphic a screen point hits and
 * which pointer events the elements receive, in what order. A test builds elements on a canvas
 * through the fixture, feeds in mouse and finger states as frames, and compares the shared log
 * from Events() with an expected list. That log carries over from one case to the next, so tables
 * of cases clear it before they start feeding input. The hit tests need no log: they ask
 * EventSystem::RaycastAll for the graphic under a point and compare its object's name.
 */
#include <functional>

#include "UiTestSupport.h"
#include "engine/runtime/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"

using namespace engine;
using uitest::Events;
using uitest::PointerLog;
using uitest::UiTest;

namespace {

using List = std::vector<std::string>;

/// Notes the frame of its press and the frame its own step first sees it.
class PressProbe : public Component, public IPointerHandler {
  QT_COMPONENT(PressProbe, Component)

 public:
  bool pressed = false;
  // Zero in seenFrame means that no step has seen the press yet, so the test runs a plain frame
  // before it presses.
  uint64_t downFrame = 0, seenFrame = 0;
  void OnPointerDown(const PointerEventData&) override {
    pressed = true;
    downFrame = Time::frameCount();
  }
  void Update() override {
    // The first sight alone counts: later steps find seenFrame set and leave it. A press noticed
    // one frame late would therefore stay readable as seenFrame = downFrame + 1.
    if (pressed && seenFrame == 0) seenFrame = Time::frameCount();
  }
};
QT_TEST_COMPONENT(PressProbe)

class EventSystemTest : public UiTest {
 protected:
  /// An image at `centre` (pixels from the screen's centre at scale 1) that logs its events.
  GameObject* Target(const std::string& name, GameObject* parent, Vector2 centre, Vector2 size,
                     bool log = true) {
    // The Image gives raycasts something to hit, and the PointerLog writes the events down under
    // the element's name. Without the log an element still covers what lies below it, but adds no
    // lines of its own.
    GameObject* go = Element(name, parent);
    Place(go, centre, size);
    go->AddComponent<Image>();
    if (log) go->AddComponent<PointerLog>();
    return go;
  }
  // Offsets count from the middle of a 1280 x 720 screen, x to the right and y up, as Place counts
  // them on the canvas. At scale 1, At(-200, 150) is thus the centre of an element placed at
  // {-200, 150}.
  static Vector2 At(float x, float y) { return {640 + x, 360 + y}; }
  std::string HitName(Vector2 p) {
    // A miss comes back as null and is turned into "none", so a table can expect it like any other
    // name.
    Graphic* g = EventSystem::RaycastAll(p);
    return g ? g->gameObject()->name() : "none";
  }
};

TEST_F(EventSystemTest, RaycastPicksTheTopmostTargetThatCanBeHit) {
  GameObject* canvas = MakeCanvas();
  Target("Back", canvas, {0, 0}, {600, 400}, false);
  GameObject* front = Target("Front", canvas, {100, 0}, {200, 200}, false);
  Target("Child", front, {0, 0}, {50, 50}, false);
  // Glass, Hidden and Off are each taken out by a different switch: the raycast flag, the object's
  // active state and the component's enabled state. All three lie over Back, which spans -300 to
  // 300 by -200 to 200, so a point on them must fall through to it.
  GameObject* glass = Target("Glass", canvas, {-200, 0}, {100, 100}, false);
  glass->GetComponent<Image>()->SetRaycastTarget(false);
  GameObject* hidden = Target("Hidden", canvas, {-200, 150}, {100, 100}, false);
  hidden->SetActive(false);
  GameObject* off = Target("Off", canvas, {200, 150}, {100, 100}, false);
  off->GetComponent<Image>()->SetEnabled(false);
  // The viewport spans y -175 to -125 and its child -200 to -100. At y = -150 both hold the point
  // and the child wins over its parent. At y = -185 the child's rectangle still holds the point,
  // but the mask cuts it off there, so Back is hit.
  GameObject* viewport = Target("Viewport", canvas, {-200, -150}, {100, 50}, false);
  viewport->AddComponent<RectMask2D>();
  Target("Clipped", viewport, {0, 0}, {100, 100}, false);  // sticks out above and below

  // Popup overlaps Back at (250, -150), and its canvas has order 5 against 1, so the canvas order
  // decides that case. Both orders are changed after the canvases exist.
  GameObject* top = Element("TopCanvas");
  top->AddComponent<Canvas>()->SetSortingOrder(5);
  Target("Popup", top, {250, -150}, {60, 60}, false);
  canvas->GetComponent<Canvas>()->SetSortingOrder(1);

  struct Case {
    Vector2 at;
    const char* want;
  } cases[] = {
      {At(-50, 0), "Back"},        {At(60, 90), "Front"},    {At(100, 0), "Child"},
      {At(-200, 0), "Back"},       {At(-200, 150), "Back"},  {At(200, 150), "Back"},
      {At(-200, -150), "Clipped"}, {At(-200, -185), "Back"}, {At(250, -150), "Popup"},
      {At(400, 300), "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(HitName(c.at), c.want) << c.at.x << "," << c.at.y;
}

TEST_F(EventSystemTest, AStillPointerSeesEveryChangeUnderIt) {
  // The answer under a pointer that does not move is kept between raycasts: each change below
  // must still show in the very next one.
  GameObject* canvas = MakeCanvas();
  // Back, Front and Popup all cover the screen's centre, so taking one away uncovers another. Each
  // step below starts from the state the previous one left, so the order of the table matters.
  Target("Back", canvas, {0, 0}, {600, 400}, false);
  GameObject* front = Target("Front", canvas, {0, 0}, {100, 100}, false);
  Image* frontImage = front->GetComponent<Image>();
  GameObject* top = Element("TopCanvas");
  top->AddComponent<Canvas>()->SetSortingOrder(5);
  Target("Popup", top, {0, 0}, {50, 50}, false);
  top->SetActive(false);
  const Vector2 still = At(0, 0);

  struct Step {
    const char* what;
    std::function<void()> change;
    const char* want;
  } steps[] = {
      {"as built", [] {}, "Front"},
      {"raycastTarget off", [&] { frontImage->SetRaycastTarget(false); }, "Back"},
      {"raycastTarget on", [&] { frontImage->SetRaycastTarget(true); }, "Front"},
      {"image disabled", [&] { frontImage->SetEnabled(false); }, "Back"},
      {"image enabled", [&] { frontImage->SetEnabled(true); }, "Front"},
      {"element deactivated", [&] { front->SetActive(false); }, "Back"},
      {"element activated", [&] { front->SetActive(true); }, "Front"},
      {"element moved away",
       [&] {
         RT(front)->SetAnchoredPosition({200, 0});
       },
       "Back"},
      {"element moved back",
       [&] {
         RT(front)->SetAnchoredPosition({0, 0});
       },
       "Front"},
      {"element shrunk off the point",
       [&] {
         // Centred on 30 and 40 wide, Front spans x 10 to 50 and misses the pointer at 0. The next
         // step widens it to 100 about the same centre, -20 to 80, which covers the pointer again.
         Place(front, {30, 0}, {40, 40});
       },
       "Back"},
      {"element grown over it",
       [&] {
         RT(front)->SetSizeDelta({100, 100});
       },
       "Front"},
      {"a canvas turned on above", [&] { top->SetActive(true); }, "Popup"},
      {"that canvas sorted below", [&] { top->GetComponent<Canvas>()->SetSortingOrder(-1); },
       "Front"},
      {"that canvas's component off",
       [&] {
         // The order goes back to 5 first. Left at -1, the canvas would lose to Front anyway, and
         // switching its component off would show nothing.
         top->GetComponent<Canvas>()->SetSortingOrder(5);
         top->GetComponent<Canvas>()->SetEnabled(false);
       },
       "Front"},
      {"and on", [&] { top->GetComponent<Canvas>()->SetEnabled(true); }, "Popup"},
      {"a narrower screen leaves nothing under it", [&] { Screen::Set(640, 720); }, "none"},
      {"the hit element destroyed",
       [&] {
         // On the 640 wide screen the middle was at x = 320, and Back, even at scale 1, ended at
         // 620, short of the pointer at 640. The old size brings the elements back under it, and
         // with Popup hidden, destroying Front must uncover Back. The pointers to Front and its
         // image dangle afterwards, so this step has to stay last.
         Screen::Set(1280, 720);
         top->SetActive(false);
         Object::DestroyImmediate(front);
       },
       "Back"},
  };
  for (const Step& s : steps) {
    s.change();
    // Asked right after the change with no frame in between, so an answer that is renewed only by
    // the frame step would fail here.
    EXPECT_EQ(HitName(still), s.want) << s.what;
    Mouse(still, false);  // a frame under the same pointer, then ask once more
    EXPECT_EQ(HitName(still), s.want) << s.what << ", a frame later";
  }
}

TEST_F(EventSystemTest, MouseHoverPressAndReleaseOverOneElement) {
  GameObject* canvas = MakeCanvas();
  GameObject* button = Target("Button", canvas, {0, 0}, {200, 100});
  Target("Icon", button, {-50, 0}, {40, 40}, false);  // no handler: its events go to Button
  // The mouse starts outside the button, so the single Enter comes from moving in.
  Mouse(At(400, 0), false);
  Mouse(At(0, 0), false);
  Mouse(At(-50, 0), false);  // onto the icon: still inside the button
  // The press lands on the icon, which spans x -70 to -30, and the release at x = 10 lands on the
  // button's own image. Both lead to the same handler, so the pair still counts as a click.
  Mouse(At(-50, 0), true);
  Mouse(At(10, 0), true);
  Mouse(At(10, 0), false);
  Mouse(At(400, 0), false);
  EXPECT_EQ(Events(),
            (List{"Button.Enter", "Button.Down", "Button.Up", "Button.Click", "Button.Exit"}));
}

// Hover and press are followed separately. Enter and Exit go to whatever is under the pointer,
// while Up goes to the element that took the Down, wherever the release happens. Click needs the
// release to be over that same element; having left it in between does not matter.
TEST_F(EventSystemTest, LeavingWhileHeldGivesExitAndNoClick) {
  GameObject* canvas = MakeCanvas();
  Target("A", canvas, {-200, 0}, {100, 100});
  Target("B", canvas, {200, 0}, {100, 100});
  struct Step {
    Vector2 at;
    bool down;
  };
  // The steps are fed one per frame, as a finger or as the mouse depending on touch. A lifted
  // finger ends with an Exit, which a released mouse does not.
  struct Case {
    const char* name;
    bool touch;
    std::vector<Step> steps;
    List want;
  } cases[] = {
      {"mouse leaves and is released outside",
       false,
       {{At(-200, 0), false}, {At(-200, 0), true}, {At(0, 0), true}, {At(0, 0), false}},
       {"A.Enter", "A.Down", "A.Exit", "A.Up"}},
      {"mouse released over another element",
       false,
       {{At(-200, 0), true}, {At(200, 0), true}, {At(200, 0), false}},
       {"A.Enter", "A.Down", "A.Exit", "B.Enter", "A.Up"}},
      {"mouse comes back before release",
       false,
       {{At(-200, 0), true}, {At(0, 0), true}, {At(-190, 0), true}, {At(-190, 0), false}},
       {"A.Enter", "A.Down", "A.Exit", "A.Enter", "A.Up", "A.Click"}},
      {"finger taps",
       true,
       {{At(-200, 0), true}, {At(-200, 0), true}, {At(-200, 0), false}},
       {"A.Enter", "A.Down", "A.Up", "A.Click", "A.Exit"}},
      {"finger slides off",
       true,
       {{At(-200, 0), true}, {At(0, 0), true}, {At(0, 0), false}},
       {"A.Enter", "A.Down", "A.Exit", "A.Up"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Events().clear();
    for (const Step& s : c.steps) c.touch ? Finger(s.at, s.down) : Mouse(s.at, s.down);
    EXPECT_EQ(Events(), c.want);
    // A case may end with the mouse still over A or B. Moving away sends that Exit now, the next
    // case's clear drops it, and the next mouse case begins with a fresh Enter.
    Mouse(At(600, 340), false);  // park the mouse over nothing between cases
  }
}

TEST_F(EventSystemTest, ALiftedFingerStopsHoveringWhereTheMouseKeepsHovering) {
  GameObject* canvas = MakeCanvas();
  Target("A", canvas, {-200, 0}, {100, 100});
  // Touch 0 with a mouse present: a finger while the mouse's button is up, else the touch
  // that the button itself makes.
  struct Case {
    const char* name;
    bool mouseMakesTheTouch;
    List want;
  } cases[] = {
      {"finger taps beside an idle mouse",
       false,
       {"A.Enter", "A.Down", "A.Up", "A.Click", "A.Exit"}},
      {"mouse clicks", true, {"A.Enter", "A.Down", "A.Up", "A.Click"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mouse(At(600, 340), false);  // over nothing
    Events().clear();
    Vector2 mouseAt = c.mouseMakesTheTouch ? At(-200, 0) : At(600, 340);
    TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Ended};
    for (TouchPhase phase : phases) {
      Input::FrameState s;
      s.mousePresent = true;
      s.mouse = mouseAt;
      // The button is held through Began and Stationary and is up in the frame that reports Ended,
      // so button and touch 0 go down and up together. In the idle mouse case it stays up
      // throughout.
      s.mouseButtons[0] = c.mouseMakesTheTouch && phase != TouchPhase::Ended;
      s.touches.push_back({0, At(-200, 0), {}, phase});
      Frame(s);
    }
    // One more frame without touches: a hover that ended with the touch has sent its Exit by now,
    // while the mouse that stayed over A must not have sent one.
    Input::FrameState after;
    after.mousePresent = true;
    after.mouse = mouseAt;
    Frame(after);
    EXPECT_EQ(Events(), c.want);
  }
  // The clicking mouse leaves when it moves away.
  Events().clear();
  // This relies on the clicking mouse being the last case of the table, which leaves A hovered.
  Mouse(At(600, 340), false);
  EXPECT_EQ(Events(), (List{"A.Exit"}));
}

TEST_F(EventSystemTest, ButtonsClickWhilePausedAndNotWhenDisabled) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = Target("Button", canvas, {0, 0}, {200, 100}, false);
  auto* button = go->AddComponent<Button>();
  int clicks = 0;
  Connection clicked = button->onClick.AddListener([&] { ++clicks; });
  // The taps below must work with game time standing still, as in a pause menu.
  Time::SetTimeScale(0);
  auto tap = [&] {
    Finger(At(0, 0), true);
    Finger(At(0, 0), false);
  };
  tap();
  EXPECT_EQ(clicks, 1);
  button->SetInteractable(false);
  tap();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Disabled);
  // The button is made interactable again first, so the inactive object is the one thing left that
  // can stop the click.
  button->SetInteractable(true);
  go->SetActive(false);
  tap();
  EXPECT_EQ(clicks, 1);
  Time::SetTimeScale(1);
}

TEST_F(EventSystemTest, SelectableTintFollowsThePointer) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = Target("Button", canvas, {0, 0}, {200, 100}, false);
  auto* button = go->AddComponent<Button>();
  Selectable::ColorBlock colors;
  // With no fade the tint reaches its target at once, so each check can follow a single frame.
  colors.fadeDuration = 0;
  colors.highlightedColor = {0, 1, 0, 1};
  colors.pressedColor = {0, 0, 1, 1};
  colors.selectedColor = {1, 1, 0, 1};
  button->SetColors(colors);
  auto* image = go->GetComponent<Image>();
  // The state's colour is multiplied into the image's own: highlighted {0, 1, 0, 1} times {1, 1,
  // 1, 0.5} draws as {0, 1, 0, 0.5}. The half alpha shows that the authored colour takes part in
  // every state.
  image->SetColor({1, 1, 1, 0.5f});
  EXPECT_EQ(image->drawColor(), (Color{1, 1, 1, 0.5f}));
  Mouse(At(0, 0), false);
  EXPECT_EQ(image->drawColor(), (Color{0, 1, 0, 0.5f}));
  Mouse(At(0, 0), true);
  EXPECT_EQ(image->drawColor(), (Color{0, 0, 1, 0.5f}));
  Mouse(At(0, 0), false);
  Mouse(At(400, 0), false);  // clicked and left: stays selected until something else is pressed
  EXPECT_EQ(image->drawColor(), (Color{1, 1, 0, 0.5f}));
  // A press over nothing drops the selection, and the tint returns to the normal colour, which was
  // left at its default.
  Mouse(At(400, 0), true);
  EXPECT_EQ(image->drawColor(), (Color{1, 1, 1, 0.5f}));
  EXPECT_EQ(image->color(), (Color{1, 1, 1, 0.5f}));  // the authored colour is untouched
}

// The canvas's own event system steps before the elements below it, so an element that reads
// its press in its frame step sees it in the frame it happened.
TEST_F(EventSystemTest, ElementsBelowTheCanvasSeeTheirPressInTheSameFrame) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = Target("Probe", canvas, {0, 0}, {100, 100}, false);
  auto* probe = go->AddComponent<PressProbe>();
  // Lets a frame pass before the press, so the probe is already being stepped when the finger
  // comes down.
  Frame();
  Finger(At(0, 0), true);
  ASSERT_TRUE(probe->pressed);
  EXPECT_EQ(probe->seenFrame, probe->downFrame);
  // Counts the event systems under each root of the scene. Exactly one shows that making the
  // canvas supplied it without a duplicate.
  size_t systems = 0;
  for (Transform* r : scene->roots()) {
    std::vector<EventSystem*> found;
    r->gameObject()->GetComponentsInChildren<EventSystem>(found, true);
    systems += found.size();
  }
  EXPECT_EQ(systems, 1u);
}

TEST_F(EventSystemTest, OnlyTheFirstEventSystemWorksAndSecondFingersArePointersOfTheirOwn) {
  GameObject* canvas = MakeCanvas();
  Target("A", canvas, {-200, 0}, {100, 100});
  Target("B", canvas, {200, 0}, {100, 100});
  Frame();
  EventSystem* first = EventSystem::current();
  ASSERT_NE(first, nullptr);  // the canvas made one
  GameObject* extra = Element("Extra");
  extra->AddComponent<EventSystem>();
  EXPECT_EQ(EventSystem::current(), first);
  // With a mouse present, finger 0 is the mouse; finger 1 presses B on its own.
  Input::FrameState s;
  // Mouse and touch 0 share position and button state, so together they are one pointer and A gets
  // one set of events, not two.
  s.mousePresent = true;
  s.mouse = At(-200, 0);
  s.mouseButtons[0] = true;
  s.touches.push_back({0, At(-200, 0), {}, TouchPhase::Began});
  s.touches.push_back({1, At(200, 0), {}, TouchPhase::Began});
  Frame(s);
  // The state is reused, so the mouse stays present over A after the release. That is why the list
  // below has B.Exit for the lifted finger but no A.Exit.
  s.mouseButtons[0] = false;
  s.touches = {{0, At(-200, 0), {}, TouchPhase::Ended}, {1, At(200, 0), {}, TouchPhase::Ended}};
  Frame(s);
  EXPECT_EQ(Events(), (List{"A.Enter", "A.Down", "B.Enter", "B.Down", "A.Up", "A.Click", "B.Up",
                            "B.Click", "B.Exit"}));
}

}  // namespace
