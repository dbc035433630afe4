/*
 * Drives a slider and a toggle with simulated mouse input and checks their values, their change
 * notifications and the toggle's mark. The fixture builds both under one canvas and runs a frame
 * before a test sends its first press. Pointer positions are screen pixels with y pointing up, so
 * the toggle box, 200 units below the centre, is hit at (640, 160).
 */
#include "UiTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace engine;
using uitest::UiTest;

namespace {

// A 400-unit slider track centred on the screen (x from 440 to 840 pixels) and a toggle.
class SliderToggleTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    GameObject* canvas = MakeCanvas();
    GameObject* track = Element("Track", canvas);
    Place(track, {0, 0}, {400, 40});
    track->AddComponent<Image>();
    fill = Element("Fill", track);
    RT(fill)->SetSizeDelta({0, 0});
    // Fill and handle are no raycast targets, so a press over them goes to the track's own image.
    fill->AddComponent<Image>()->SetRaycastTarget(false);
    handle = Element("Handle", track);
    RT(handle)->SetSizeDelta({30, 0});
    handle->AddComponent<Image>()->SetRaycastTarget(false);
    track->SetActive(false);
    slider = track->AddComponent<Slider>();
    track->SetActive(true);

    GameObject* box = Element("Box", canvas);
    Place(box, {0, -200}, {80, 80});
    box->AddComponent<Image>();
    check = Element("Check", box);
    check->AddComponent<Image>()->SetRaycastTarget(false);
    toggle = box->AddComponent<Toggle>();
    Frame();
  }
  GameObject *fill = nullptr, *handle = nullptr, *check = nullptr;
  Slider* slider = nullptr;
  Toggle* toggle = nullptr;
};

TEST_F(SliderToggleTest, PressAndDragSetTheValueUnderThePointer) {
  // Without a fill or handle reference the slider's own rectangle is the track.
  std::vector<float> seen;
  engine::Connection c = slider->valueChanged.Add([&](float v) { seen.push_back(v); });
  // The value is the pointer's share of the track: (540 - 440) / 400 = 0.25. Past the right end it
  // is held at 1.
  Mouse({540, 360}, true);
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
  Mouse({740, 360}, true);
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
  Mouse({2000, 360}, true);
  EXPECT_EQ(slider->value(), 1.0f);
  Mouse({2000, 360}, false);
  // One notification for the press and one for each of the two drags; the release changes nothing
  // and adds none.
  EXPECT_EQ(seen.size(), 3u);

  slider->SetRange(0, 10);
  slider->SetValue(3.3f);
  EXPECT_NEAR(slider->value(), 3.3f, 1e-5f);
  slider->SetValue(-5);
  EXPECT_EQ(slider->value(), 0.0f);
}

TEST_F(SliderToggleTest, AClickFlipsTheToggleAndItsMark) {
  // The mark takes on the toggle's current state at once, so it is hidden before the first click.
  toggle->SetLooks(check, nullptr);
  int changes = 0;
  engine::Connection c = toggle->valueChanged.Add([&](bool) { ++changes; });
  EXPECT_FALSE(check->activeSelf());
  Mouse({640, 160}, true);
  Mouse({640, 160}, false);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(check->activeSelf());
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(check->activeSelf());
  // Only the click is counted; the silent setter updates the mark without notifying.
  EXPECT_EQ(changes, 1);
}

}  // namespace
