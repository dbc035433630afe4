/*
 * Checks that scripted input written as JSON reaches the game as if it had been made live. Replay
 * parses, validates and orders the events; ReplayModule plays them frame by frame into the global
 * Input state, which the tests read back after each BeginFrame. Because Input is shared by the
 * whole process, tests that play through the module reset it before and after. Others call Step
 * directly, which returns a frame's state without a module, and cover exact positions, writing
 * events back out, and adding and dropping events during play.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Screen.h"
#include "engine/input/GamePadMapping.h"
#include "engine/input/Input.h"
#include "engine/input/KeyNames.h"
#include "engine/input/Replay.h"
#include "engine/input/ReplayModule.h"

using namespace engine;

namespace {

// Gives an empty string when the file cannot be opened, so callers have to check for that
// themselves.
std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The frame numbers here are repeated as literals in the test that plays this script; change both
// together.
const char* SCRIPT = R"({"events": [
  {"frame": 30, "type": "touch_down", "x": 0.5, "y": 0.25},
  {"frame": 31, "type": "touch_move", "x": 0.75, "y": 0.25},
  {"frame": 32, "type": "touch_up"},
  {"frame": 40, "type": "key_down", "key": "Right"},
  {"frame": 41, "type": "key_up", "key": "Right"},
  {"frame": 42, "type": "pad_down", "pad": 1, "button": "A"},
  {"frame": 42, "type": "pad_axis", "pad": 1, "axis": "LeftStickX", "value": -1.0},
  {"frame": 43, "type": "pad_up", "pad": 1, "button": "A"},
  {"frame": 44, "type": "pad_down", "pad": 1, "button": "RightTrigger"},
  {"frame": 50, "type": "quit"}
]})";

}  // namespace

TEST(ReplayTest, DrivesTouchesKeysAndPadsInTheExactFrames) {
  Input::Reset();
  ReplayModule m(Replay::Parse(SCRIPT, "script.json"));
  // With this size, x 0.5 becomes 0.5 * 200 = 100 and y 0.25 from the top becomes (1 - 0.25) * 100
  // = 75 from the bottom.
  Screen::Set(200, 100);
  for (uint64_t f = 0; f <= 50; ++f) {
    m.BeginFrame(f);
    SCOPED_TRACE("frame " + std::to_string(f));
    // Frame 32 counts as touching although the finger lifts there: the touch is still listed for
    // that one frame, with phase Ended.
    bool touching = f >= 30 && f <= 32;
    ASSERT_EQ(Input::touchCount(), touching ? 1 : 0);
    if (touching) {
      Touch t = Input::GetTouch(0);
      EXPECT_EQ(t.fingerId, 0);
      // Fractions from the top-left become pixels from the bottom-left.
      EXPECT_EQ(t.position, f == 30 ? Vector2(100, 75) : Vector2(150, 75));
      EXPECT_EQ(t.phase, f == 30   ? TouchPhase::Began
                         : f == 31 ? TouchPhase::Moved
                                   : TouchPhase::Ended);
      // The first finger also acts as the left mouse button, but the button is already up in the
      // frame where the touch reports Ended.
      EXPECT_EQ(Input::GetMouseButton(0), f < 32);
      EXPECT_EQ(Input::mousePosition(), t.position);
    }
    EXPECT_EQ(Input::GetMouseButtonDown(0), f == 30);
    EXPECT_EQ(Input::GetMouseButtonUp(0), f == 32);
    EXPECT_EQ(Input::GetKeyDown("Right"), f == 40);
    // Down at 40 and up at 41 leaves the key held for frame 40 alone; the release frame no longer
    // counts as held.
    EXPECT_EQ(Input::GetKey("Right"), f == 40);
    EXPECT_EQ(Input::GetKeyUp("Right"), f == 41);
    GamePadState p = Input::GetGamePad(1);
    // A pad counts as connected from its first event on, and pad 0, which has none, stays
    // disconnected throughout.
    EXPECT_EQ(p.connected, f >= 42);
    EXPECT_EQ(p.a, f == 42);
    EXPECT_EQ(p.leftStickAxis.x, f >= 42 ? -1.0f : 0.0f) << "an axis keeps its value";
    // A trigger pressed as a button reads as a full axis value, and it stays at 1 because the
    // script never releases it.
    EXPECT_EQ(p.rightTrigger, f >= 44 ? 1.0f : 0.0f);
    EXPECT_FALSE(Input::GetGamePad(0).connected);
    EXPECT_EQ(m.WantsQuit(), f >= 50);
  }
  Input::Reset();
}

TEST(ReplayTest, BadEntriesNameTheEventAndField) {
  // The second field is only a part of the expected message, so wording around it may change
  // without breaking the case.
  struct Case {
    const char* events;
    const char* says;
  };
  const Case cases[] = {
      {R"([{"type": "quit"}])", "event 0: frame: missing"},
      {R"([{"frame": -1, "type": "quit"}])", "event 0: frame: expected a frame number"},
      {R"([{"frame": 1.5, "type": "quit"}])", "event 0: frame"},
      {R"([{"frame": 0, "type": "quit"}, {"frame": 1, "type": "jump"}])",
       "event 1: type: unknown event type \"jump\"; the types are \"touch_down\""},
      {R"([{"frame": 0, "type": "touch_down", "x": 0.5}])", "event 0: y: missing"},
      {R"([{"frame": 0, "type": "touch_down", "x": 1.5, "y": 0}])",
       "event 0: x: expected a number from 0 to 1"},
      {R"([{"frame": 0, "type": "touch_down", "x": "left", "y": 0}])", "event 0: x"},
      {R"([{"frame": 3, "type": "touch_up"}])", "event 0: finger: no touch of finger 0 is down"},
      {R"([{"frame": 0, "type": "key_down", "key": "Rigth"}])",
       "event 0: key: unknown key name \"Rigth\"; did you mean \"Right\"?"},
      {R"([{"frame": 0, "type": "key_down", "key": "Zorglub"}])",
       "\"Zorglub\"; key names are SDL's; docs/replays.md lists them all"},
      {R"([{"frame": 0, "type": "key_down"}])", "event 0: key: missing"},
      {R"([{"frame": 0, "type": "pad_down", "pad": 4, "button": "A"}])",
       "event 0: pad: expected 0 to 3"},
      {R"([{"frame": 0, "type": "pad_down", "pad": 0, "button": "Z"}])",
       "event 0: button: unknown pad button \"Z\"; the buttons are \"A\", \"B\""},
      {R"([{"frame": 0, "type": "pad_axis", "pad": 0, "axis": "LeftX", "value": 1}])",
       "unknown pad axis \"LeftX\"; the axes are \"LeftStickX\""},
      {R"([{"frame": 0, "type": "pad_axis", "pad": 0, "axis": "LeftStickX", "value": 2}])",
       "event 0: value: expected -1 to 1"},
      {R"([{"frame": 0, "type": "pad_axis", "pad": 0, "axis": "LeftTrigger", "value": -0.5}])",
       "event 0: value: expected 0 to 1"},
      {R"([{"frame": 0, "type": "quit", "when": "now"}])", "event 0: when: unknown field"},
      {R"([7])", "event 0: expected an object"},
  };
  for (const Case& c : cases) {
    // The cases hold just the event list; this wraps it into the object that Parse expects.
    std::string text = std::string(R"({"events": )") + c.events + "}";
    try {
      Replay::Parse(text, "bad.json");
      // Reached only when Parse returns normally, which means a bad entry got through.
      ADD_FAILURE() << "accepted " << c.events;
    } catch (const AssetError& e) {
      std::string what = e.what();
      // Searching backwards from position 0 can match only at the very start, so this tests that
      // the message begins with the file name.
      EXPECT_EQ(what.rfind("bad.json: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  // These fail before any single event is looked at: events that are no list, text that is no
  // JSON, and a file that does not exist.
  EXPECT_THROW(Replay::Parse("{\"events\": 3}", "x.json"), AssetError);
  EXPECT_THROW(Replay::Parse("not json", "x.json"), AssetError);
  EXPECT_THROW(Replay::Load("/nonexistent/replay.json"), AssetError);
}

TEST(ReplayTest, TheWindowFocusComesAndGoesAndAHeadlessRunEndsWithTheReplay) {
  Input::Reset();
  const char* script = R"({"events": [{"frame": 3, "type": "focus_lost"},
                                      {"frame": 5, "type": "focus_gained"}]})";
  // The script has no quit event; the 7 is the frame from which the module asks to quit by itself.
  ReplayModule m(Replay::Parse(script, "focus.json"), 7);
  for (uint64_t f = 0; f <= 7; ++f) {
    m.BeginFrame(f);
    EXPECT_EQ(Input::windowFocused(), f < 3 || f >= 5) << f;
    // Losing focus is reported for one frame, while the unfocused state lasts through frames 3 and
    // 4 until focus returns at 5.
    EXPECT_EQ(Input::windowFocusLost(), f == 3) << f;
    EXPECT_EQ(m.WantsQuit(), f >= 7) << f;
  }
  Input::Reset();
}

// The replay page lists every name a replay may use, so nobody has to read the code for them.
TEST(ReplayTest, TheReplayPageListsEveryEventTypeKeyButtonAndAxis) {
  std::string page = ReadTextFile(QT_ASSETS_DIR "/../docs/replays.md");
  ASSERT_FALSE(page.empty());
  std::vector<std::string> names = {"touch_down", "touch_move",   "touch_up", "key_down",
                                    "key_up",     "pad_down",     "pad_up",   "pad_axis",
                                    "focus_lost", "focus_gained", "quit"};
  for (const auto& n : GamePadMapping::ButtonNames()) names.push_back(n);
  for (const auto& n : GamePadMapping::AxisNames()) names.push_back(n);
  // The backquotes keep a short name such as quit from matching ordinary prose on the page.
  for (const auto& n : names) EXPECT_NE(page.find("`" + n + "`"), std::string::npos) << n;
  std::vector<std::string> keys = KeyNames::All();
  // Guards the loop below, which would pass without checking anything if the key list came back
  // empty.
  EXPECT_GT(keys.size(), 100u);
  // Each key must have a line of its own, so a one-letter key is not found inside some other word.
  for (const auto& k : keys) EXPECT_NE(page.find("\n" + k + "\n"), std::string::npos) << k;
}

TEST(ReplayTest, EventsOutOfOrderAndSeveralFingers) {
  // The release of finger 1 is listed before its press. Parse refuses a release with no touch
  // down, so that check has to follow frame order and not file order.
  Replay r = Replay::Parse(R"({"events": [
    {"frame": 5, "type": "touch_up", "finger": 1},
    {"frame": 2, "type": "touch_down", "x": 0, "y": 0, "finger": 1},
    {"frame": 1, "type": "touch_down", "x": 1, "y": 1}
  ]})",
                           "r.json");
  auto s = r.Step(0, 100, 50);
  EXPECT_TRUE(s.touches.empty());
  s = r.Step(2, 100, 50);  // frame 1 was skipped: its events still apply
  ASSERT_EQ(s.touches.size(), 2u);
  // The touch without a finger field belongs to finger 0. Its y of 1 is the bottom edge, hence
  // pixel 0, while y 0 of the other touch is the top edge, pixel 50.
  EXPECT_EQ(s.touches[0].position, Vector2(100, 0));
  EXPECT_EQ(s.touches[1].position, Vector2(0, 50));
  EXPECT_TRUE(s.mouseButtons[0]);
}

// A recorded touch must come back on the very pixel it was made at, on any window size, or a
// replayed run places the ninja a hair apart and goes its own way. Pixels come whole from a
// mouse and as a fraction of the window from a finger or a replay.
TEST(ReplayTest, RecordedPositionsComeBackOnTheSamePixel) {
  for (auto [w, h] : {std::pair{1280, 720}, {1366, 768}, {801, 479}, {2560, 1080}})
    for (int i = 0; i <= 97; ++i) {
      const float fx = static_cast<float>(i) / 97.0f, fy = 1.0f - static_cast<float>(i) / 131.0f;
      // The first position is whole pixels through integer division: for i = 1 at 1280x720 it is
      // (13, 7). The other two have fractional parts, as fingers produce.
      for (Vector2 px : {Vector2{static_cast<float>(i * w / 97), static_cast<float>(i * h / 97)},
                         Vector2{fx * w, fy * h}, Vector2{fx * (w - 1) + 0.123f, 0.377f * h}}) {
        double x = 0, y = 0;
        Replay::ExactFractions(px, w, h, x, y);
        EXPECT_EQ(Replay::ToPixels(x, y, w, h), px) << w << "x" << h << " at " << i;
      }
    }
}

TEST(ReplayTest, EventsWrittenOutReadBackTheSame) {
  // 0.3 and 0.7 have no exact binary form, so they also test that numbers survive being written as
  // text and read again.
  Replay r = Replay::Parse(R"({"events": [
    {"frame": 1, "type": "touch_down", "x": 0.25, "y": 0.75, "finger": 2},
    {"frame": 2, "type": "touch_move", "x": 0.3, "y": 0.7, "finger": 2},
    {"frame": 3, "type": "touch_up", "finger": 2},
    {"frame": 4, "type": "key_down", "key": "Left Shift"},
    {"frame": 5, "type": "pad_axis", "pad": 1, "axis": "LeftStickX", "value": -0.5},
    {"frame": 6, "type": "pad_down", "pad": 1, "button": "A"},
    {"frame": 9, "type": "quit"}
  ]})",
                           "r.json");
  // The second argument adds further top-level fields to the file, and Parse has to accept the
  // note when reading it back.
  std::string text = Replay::FileText(r.events(), {"\"note\": 1"});
  Replay back = Replay::Parse(text, "back.json");
  ASSERT_EQ(back.events().size(), r.events().size());
  for (size_t i = 0; i < r.events().size(); ++i)
    EXPECT_EQ(Replay::EventJson(back.events()[i]), Replay::EventJson(r.events()[i]));
  // While it plays, events may only be added from the next frame on.
  back.Step(5, 10, 10);
  Replay::Event late;
  // Step(5) has already played frame 5, so an event there could no longer take effect. Frame 9 is
  // still ahead, and sharing it with the quit event is allowed.
  late.frame = 5;
  EXPECT_FALSE(back.Append(late));
  late.frame = 9;
  EXPECT_TRUE(back.Append(late));
}

// A player adding its events as it goes over a long run lets the played ones go; what it plays
// from then on is the same as a replay that kept them all.
TEST(ReplayTest, DroppingPlayedEventsChangesNothingStillToCome) {
  Replay kept, dropping;
  auto key = [](int64_t frame, bool down) {
    Replay::Event e;
    e.frame = frame;
    e.type = down ? Replay::Event::Type::KeyDown : Replay::Event::Type::KeyUp;
    // Mixing two keys makes presses and releases overlap: Left goes down at frame 9 and up only at
    // 15, while Space goes down at 13. Left must stay held after its press event has been dropped.
    e.key = frame % 3 == 0 ? "Left" : "Space";
    return e;
  };
  for (int64_t f = 0; f < 3000; ++f) {
    if (f % 2 == 0) {
      // Every event is added five frames ahead of the frame about to be played, since Append
      // refuses frames already played.
      ASSERT_TRUE(kept.Append(key(f + 5, f % 4 == 0)));
      ASSERT_TRUE(dropping.Append(key(f + 5, f % 4 == 0)));
    }
    Input::FrameState a = kept.Step(static_cast<uint64_t>(f), 100, 100);
    Input::FrameState b = dropping.Step(static_cast<uint64_t>(f), 100, 100);
    dropping.DropPlayed();
    ASSERT_EQ(a.keysHeld, b.keysHeld) << "frame " << f;
  }
  // One event every second frame makes 3000 / 2 = 1500 in all. The limit of 300 asks that old
  // events go, not that each goes at once; those for frames 3001 and 3003 are still to come.
  EXPECT_LT(dropping.events().size(), 300u);
  EXPECT_EQ(kept.events().size(), 1500u);
  // An event for a frame already played is still refused once its neighbours are gone.
  EXPECT_FALSE(dropping.Append(key(2990, true)));
}
