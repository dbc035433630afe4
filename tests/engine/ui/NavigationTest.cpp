/*
 * Tests moving the focus through menus with keys, pads and sticks, and how this fits with text
 * fields, sliders, scroll views and the pointer. The fixture builds a menu of named buttons under
 * a FocusScope; each click adds the button's name to `pressed`, and Focused() reads the name of
 * the selected object from the current event system. Input goes in as whole frames: Tap and Pad
 * send a press and then a release, while Keys sends one frame, so repeated calls hold a key. Tests
 * of other screens hide the menu first or open a panel over it.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusHighlight.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace engine;
using uitest::UiTest;

namespace {

// A menu screen of a wide button over a 3 x 3 grid (canvas units are pixels at 1280 x 720):
//
//            [   Wide   ]
//        [A1]   [A2]   [A3]
//        [B1]   [B2]   [B3]
//        [C1]   [C2]   [C3]
class NavigationTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas();
    menu = Element("Menu", canvas);
    RT(menu)->SetAnchorMin({0, 0});
    RT(menu)->SetAnchorMax({1, 1});
    RT(menu)->SetSizeDelta({0, 0});
    Add(menu, "Wide", {0, 200}, {420, 80});
    const char* rows = "ABC";
    // The columns are centred on x -140, 0 and 140 and the rows on y 80, -40 and -160. Buttons of
    // 120 x 100 leave gaps of 20 both ways.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        Add(menu, std::string(1, rows[r]) + std::to_string(c + 1),
            {-140.0f + 140.0f * c, 80.0f - 120.0f * r}, {120, 100});
    menuScope = menu->AddComponent<FocusScope>();
    // The first frame lets the event system notice the new scope before a test moves the focus.
    Frame();
  }

  Button* Add(GameObject* parent, const std::string& name, Vector2 centre, Vector2 size) {
    GameObject* go = Element(name, parent);
    Place(go, centre, size);
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    // The name is captured by value because the listener outlives this call. The connections are
    // collected in the fixture along with the list they write to.
    listeners += b->onClick.AddListener([this, name] { pressed.push_back(name); });
    buttons[name] = b;
    return b;
  }

  /// A frame with `keys` held.
  void Keys(std::vector<std::string> keys) {
    Input::FrameState s;
    s.keysHeld = std::move(keys);
    Frame(s);
  }
  /// Presses and releases a key over two frames.
  void Tap(const std::string& key) {
    Keys({key});
    Keys({});
  }
  // Takes a plain function pointer, so the lambdas passed in cannot capture anything. The second
  // frame clears the buttons and sticks but keeps the pad connected, which makes it a release and
  // not an unplugging.
  void Pad(void (*set)(GamePadState&)) {
    Input::FrameState s;
    s.pads[0].connected = true;
    set(s.pads[0]);
    Frame(s);
    s.pads[0] = {};
    s.pads[0].connected = true;
    Frame(s);
  }
  // Gives an empty string when there is no event system or nothing is selected.
  std::string Focused() const {
    GameObject* go =
        EventSystem::current() ? EventSystem::current()->currentSelectedGameObject() : nullptr;
    return go ? go->name() : "";
  }

  GameObject* canvas = nullptr;
  GameObject* menu = nullptr;
  FocusScope* menuScope = nullptr;
  std::map<std::string, Button*> buttons;
  std::vector<std::string> pressed;
  engine::Connections listeners;
};

TEST_F(NavigationTest, ArrowsMoveToTheNearestElementInLine) {
  struct Case {
    const char* from;
    const char* key;
    const char* to;
  };
  // Wide spans x -210 to 210 and so lies above all three columns. Going down from it, A2 is
  // straight below its centre and wins over A1 and A3. At the grid's edges the focus stays where
  // it is and does not wrap round.
  const Case cases[] = {
      {"B2", "Up", "A2"},   {"B2", "Down", "C2"},  {"B2", "Left", "B1"},   {"B2", "Right", "B3"},
      {"A1", "Up", "Wide"}, {"A3", "Up", "Wide"},  {"Wide", "Down", "A2"}, {"C2", "Down", "C2"},
      {"B1", "Left", "B1"}, {"A3", "Right", "A3"}, {"C1", "Right", "C2"},  {"Wide", "Up", "Wide"},
  };
  for (const Case& c : cases) {
    // The start is set anew for each case, so one wrong move does not spoil the cases after it.
    EventSystem::current()->SetSelectedGameObject(buttons[c.from]->gameObject());
    Tap(c.key);
    EXPECT_EQ(Focused(), c.to) << c.from << " " << c.key;
  }
  EXPECT_TRUE(pressed.empty());
}

TEST_F(NavigationTest, TheNextRowComesBeforeAnElementInLineFurtherOff) {
  // A wide button over two half-width tiles, and a small tile right under its middle two rows
  // down: down goes to the row below first.
  menu->SetActive(false);
  GameObject* panel = Element("Panel", canvas);
  Place(panel, {0, 0}, {1280, 720});
  Add(panel, "Play", {0, 100}, {420, 100});
  // Left spans x -210 to -6 and Right 6 to 210, so Play's centre at 0 looks down through the gap
  // between them straight at Under. The nearer row must still win.
  Add(panel, "Left", {-108, -30}, {204, 110});
  Add(panel, "Right", {108, -30}, {204, 110});
  Add(panel, "Under", {0, -160}, {130, 100});
  panel->AddComponent<FocusScope>();
  Frame();
  ASSERT_EQ(Focused(), "Play");
  Tap("Down");
  EXPECT_EQ(Focused(), "Left");
  Tap("Down");
  EXPECT_EQ(Focused(), "Under");
  Tap("Up");
  EXPECT_EQ(Focused(), "Left") << "of two equally near, the first";
}

TEST_F(NavigationTest, AScreenOpensWithItsFirstElementAndClosingGivesTheFocusBack) {
  GameObject* panel = Element("Panel", canvas);
  Place(panel, {0, 0}, {600, 400});
  Button* yes = Add(panel, "Yes", {-100, 0}, {150, 80});
  Add(panel, "No", {100, 0}, {150, 80});
  // The panel is closed while its scope is added and set up, so that the opening itself happens
  // below, with the focus already on B3.
  panel->SetActive(false);
  auto* scope = panel->AddComponent<FocusScope>();
  scope->SetFirstSelected(buttons["No"]);
  // Closing is left to the screen's own back listener. The scope does the rest: once the panel is
  // gone, the focus returns to B3, where it was before.
  listeners += scope->onBack.AddListener([panel] { panel->SetActive(false); });

  EventSystem::current()->SetSelectedGameObject(buttons["B3"]->gameObject());
  Frame();
  panel->SetActive(true);
  Frame();
  EXPECT_EQ(Focused(), "No");
  // The focus stays inside the panel: nothing of the menu below is reachable.
  Tap("Up");
  EXPECT_EQ(Focused(), "No");
  Tap("Left");
  EXPECT_EQ(Focused(), "Yes");
  (void)yes;
  Tap("Escape");
  EXPECT_FALSE(panel->activeSelf());
  Frame();
  EXPECT_EQ(Focused(), "B3");
}

TEST_F(NavigationTest, ConfirmAndBackFromKeysAndPads) {
  bool backed = false;
  EventSystem::current()->SetSelectedGameObject(buttons["A1"]->gameObject());
  Tap("Return");
  Tap("Keypad Enter");
  Pad([](GamePadState& p) { p.a = true; });
  // Return, Keypad Enter and the pad's A each click the focused button once per press.
  EXPECT_EQ(pressed, (std::vector<std::string>{"A1", "A1", "A1"}));

  // Without a back action a back press is left to others (the exit panel's listener).
  Keys({"Escape"});
  // A back press can be seen without being used up: with no listener on the scope it is reported
  // as pressed but not as used. Both answers hold for the current frame, hence Keys and not Tap.
  EXPECT_TRUE(EventSystem::current()->BackPressedThisFrame());
  EXPECT_FALSE(EventSystem::current()->BackUsedThisFrame());
  Keys({});
  listeners += menuScope->onBack.AddListener([&] { backed = true; });
  // The unary plus turns each lambda into a function pointer. Both then have the same type, which
  // the braced list needs, and the one that Pad takes.
  for (auto set : {+[](GamePadState& p) { p.b = true; }, +[](GamePadState& p) { p.back = true; }}) {
    backed = false;
    Pad(set);
    EXPECT_TRUE(backed);
  }
  Keys({"Escape"});
  EXPECT_TRUE(EventSystem::current()->BackUsedThisFrame());
}

TEST_F(NavigationTest, PadsAndSticksMoveAndAHeldDirectionRepeats) {
  EventSystem::current()->SetSelectedGameObject(buttons["A1"]->gameObject());
  Pad([](GamePadState& p) { p.dpadRight = true; });
  EXPECT_EQ(Focused(), "A2");
  // The stick's y axis points up, so a negative value moves down a row.
  Pad([](GamePadState& p) { p.leftStickAxis = {0, -0.9f}; });
  EXPECT_EQ(Focused(), "B2");
  // A lean under the threshold does nothing.
  Pad([](GamePadState& p) { p.leftStickAxis = {0.3f, 0}; });
  EXPECT_EQ(Focused(), "B2");

  // Held Down: one step at once, the next after the delay, then one per interval.
  EventSystem::current()->SetSelectedGameObject(buttons["Wide"]->gameObject());
  Keys({});
  int frames = 0;
  std::vector<std::string> seen;
  while (frames < 60) {
    Keys({"Down"});
    ++frames;
    // Notes the focus only when it changes, so the list shows the path and not the time spent on
    // each button. It ends with C2 because nothing lies below.
    if (seen.empty() || seen.back() != Focused()) seen.push_back(Focused());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"A2", "B2", "C2"}));
  // 0.4 s at 60 frames per second: the second step comes on frame 25, not before.
  EventSystem::current()->SetSelectedGameObject(buttons["Wide"]->gameObject());
  // Down was held to the end of the loop above. This frame releases it, so the next one counts as
  // a new press with its full delay.
  Keys({});
  for (int f = 1; f <= 30; ++f) {
    Keys({"Down"});
    // The first step comes on frame 1 and the second 24 frames later. Checking frames 24 and 26
    // leaves out frame 25 itself, where rounding of the summed frame times could tip the result.
    if (f == 24) {
      EXPECT_EQ(Focused(), "A2");
    }
    if (f == 26) {
      EXPECT_EQ(Focused(), "B2");
    }
  }
}

TEST_F(NavigationTest, WithoutAShownScopeKeysLeaveTheUIAlone) {
  menu->SetActive(false);
  GameObject* hud = Element("Hud", canvas);
  // The button sits on a panel without a FocusScope, like controls shown during play, so neither
  // the arrow nor Return may reach it.
  Add(hud, "Pause", {0, 0}, {100, 100});
  Frame();
  Tap("Down");
  Tap("Return");
  EXPECT_NE(Focused(), "Pause");
  EXPECT_TRUE(pressed.empty());
}

TEST_F(NavigationTest, TypingKeepsTheArrowsAndEscapeForTheTextField) {
  GameObject* fieldGo = Element("Name", menu);
  Place(fieldGo, {0, -300}, {300, 50});
  fieldGo->AddComponent<Image>();
  GameObject* label = Element("Label", fieldGo);
  label->AddComponent<Text>();
  auto* field = fieldGo->AddComponent<InputField>();
  field->SetTextComponent(label->GetComponent<Text>());
  bool backed = false;
  listeners += menuScope->onBack.AddListener([&] { backed = true; });

  EventSystem::current()->SetSelectedGameObject(buttons["C2"]->gameObject());
  // Arriving by arrow selects the field but does not start the editing; Return does that.
  Tap("Down");
  ASSERT_EQ(Focused(), "Name");
  Tap("Return");
  EXPECT_TRUE(field->isFocused());
  // C2 lies right above the field, so the focus would go there if the field did not keep the
  // arrow. Escape then ends the edit, leaves the field selected and counts as used, so the menu's
  // back listener does not run.
  Tap("Up");
  Keys({"Escape"});
  EXPECT_EQ(Focused(), "Name");
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(backed);
  EXPECT_TRUE(EventSystem::current()->BackUsedThisFrame());
}

TEST_F(NavigationTest, SlidersTakeLeftAndRightAndTogglesFlip) {
  GameObject* sliderGo = Element("Volume", menu);
  Place(sliderGo, {0, -300}, {300, 40});
  GameObject* fill = Element("Fill", sliderGo);
  auto* slider = sliderGo->AddComponent<Slider>();
  (void)fill;
  slider->SetValueWithoutNotify(0.5f);
  GameObject* toggleGo = Element("Shake", menu);
  Place(toggleGo, {300, -300}, {80, 40});
  auto* toggle = toggleGo->AddComponent<Toggle>();

  EventSystem::current()->SetSelectedGameObject(sliderGo);
  // Each press moves the slider by 0.1 and keeps the focus on it: 0.5 goes to 0.7 in two steps and
  // back to 0.6 with Left. Up is not the slider's, so it moves on to C2.
  Tap("Right");
  Tap("Right");
  EXPECT_EQ(Focused(), "Volume");
  EXPECT_NEAR(slider->value(), 0.7f, 1e-5f);
  Tap("Left");
  EXPECT_NEAR(slider->value(), 0.6f, 1e-5f);
  Tap("Up");
  EXPECT_EQ(Focused(), "C2");

  EventSystem::current()->SetSelectedGameObject(toggleGo);
  Tap("Return");
  EXPECT_TRUE(toggle->isOn());
  Pad([](GamePadState& p) { p.a = true; });
  EXPECT_FALSE(toggle->isOn());
}

TEST_F(NavigationTest, TheRingFollowsKeyboardFocusAndGivesWayToThePointer) {
  GameObject* top = Element("Focus", nullptr);
  top->AddComponent<Canvas>()->SetSortingOrder(50);
  GameObject* ringGo = Element("Ring", top);
  auto* ringImage = ringGo->AddComponent<Image>();
  auto* ring = ringGo->AddComponent<FocusHighlight>();
  // Focus set from code, with no key pressed yet, must not bring up the ring.
  EventSystem::current()->SetSelectedGameObject(buttons["B2"]->gameObject());
  Frame();
  EXPECT_FALSE(ringImage->enabled());

  Tap("Right");
  EXPECT_TRUE(ringImage->enabled());
  EXPECT_EQ(ring->target(), buttons["B3"]->gameObject());
  // The ring is given 20 frames to settle on the new target before its place is compared, to
  // within half a pixel.
  for (int i = 0; i < 20; ++i) Frame();
  Rect r = RT(ringGo)->screenRect();
  Rect b = RT(buttons["B3"]->gameObject())->screenRect();
  EXPECT_NEAR(r.center().x, b.center().x, 0.5f);
  EXPECT_NEAR(r.center().y, b.center().y, 0.5f);
  EXPECT_GT(r.width, b.width);

  // The positions differ between two frames, so the second one surely holds a movement of the
  // mouse.
  Mouse({10, 10}, false);
  Mouse({20, 20}, false);
  EXPECT_FALSE(ringImage->enabled());
}

TEST_F(NavigationTest, APanelThatOpensDuringPlayShowsItsFocusToKeysAndPadsOnly) {
  GameObject* top = Element("Focus", nullptr);
  top->AddComponent<Canvas>()->SetSortingOrder(50);
  GameObject* ringGo = Element("Ring", top);
  auto* ringImage = ringGo->AddComponent<Image>();
  ringGo->AddComponent<FocusHighlight>();
  // What was last used during play decides whether the ring shows when a panel opens: a key or the
  // pad brings it up, the pointer does not.
  struct Case {
    const char* what;
    std::function<void()> play;  // with no screen shown, as in the game
    bool ringShown;
  };
  const Case cases[] = {
      {"walking with a key", [&] { Tap("Right"); }, true},
      {"jumping with the pad's A", [&] { Pad([](GamePadState& p) { p.a = true; }); }, true},
      {"a tap on the play field",
       [&] {
         Mouse({640, 360}, true);
         Mouse({640, 360}, false);
       },
       false},
  };
  for (const Case& c : cases) {
    menu->SetActive(false);
    Frame();
    c.play();
    // The same keys would move or click in the menu, so an empty list shows that they did not
    // reach its hidden buttons.
    EXPECT_TRUE(pressed.empty()) << c.what << ": no screen was shown";
    menu->SetActive(true);  // the pause or continue panel
    Frame();
    Frame();
    EXPECT_EQ(ringImage->enabled(), c.ringShown) << c.what;
  }
}

TEST_F(NavigationTest, AFocusedRowOutsideAScrollViewScrollsIntoView) {
  menu->SetActive(false);
  GameObject* content = nullptr;
  // The helper also hands back the content object through its second argument; the rows are that
  // object's children.
  GameObject* view = MakeScrollList(canvas, content)->gameObject();
  view->AddComponent<FocusScope>();
  Frame();
  ASSERT_EQ(Focused(), "Row0");
  for (int i = 0; i < 4; ++i) Tap("Down");
  ASSERT_EQ(Focused(), "Row4");
  // Gives the view 30 frames to finish scrolling. Child 4 is Row4, as the rows count from 0, and
  // its whole height must then lie inside the view, give or take half a pixel.
  for (int i = 0; i < 30; ++i) Frame();
  Rect row = RT(content->transform()->GetChild(4)->gameObject())->screenRect();
  Rect v = RT(view)->screenRect();
  EXPECT_GE(row.yMin(), v.yMin() - 0.5f);
  EXPECT_LE(row.yMax(), v.yMax() + 0.5f);
}

}  // namespace
