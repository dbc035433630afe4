// The bot's steps: what each one presses, and their text form in the search's messages.

#include "game/bot/BotAction.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using Event = engine::Replay::Event;
using Type = Event::Type;

// Flattens events into one string in their given order, so the comparison covers order as well as
// frames and keys. Each event ends in a space, hence the trailing space in the expected texts.
// Unexpected event types show as a question mark and fail the match.
std::string Describe(const std::vector<Event>& events) {
  std::string out;
  for (const Event& e : events) {
    out += std::to_string(e.frame) + ":";
    switch (e.type) {
      case Type::KeyDown:
        out += "+" + e.key;
        break;
      case Type::KeyUp:
        out += "-" + e.key;
        break;
      case Type::TouchDown:
        out += "touch";
        break;
      case Type::TouchUp:
        out += "lift";
        break;
      default:
        out += "?";
    }
    out += " ";
  }
  return out;
}

TEST(BotActionTest, EachStepPressesWhatAPersonWould) {
  // The default keys; the expected texts rely on Left, Right, Space and R.
  BotKeys keys;
  auto step = [](BotAction::Kind k, int d, int frames) {
    BotAction a;
    a.kind = k;
    a.direction = static_cast<int8_t>(d);
    a.frames = static_cast<int16_t>(frames);
    return a;
  };
  struct Case {
    BotAction action;
    int64_t start;
    int lastMove;
    std::string events;
    int64_t length;
  } cases[] = {
      {step(BotAction::Kind::Walk, -1, 24), 100, 1, "100:+Left 124:-Left ", 24},
      {step(BotAction::Kind::Jump, 1, 40), 100, 1, "100:+Space 100:+Right 102:-Space 140:-Right ",
       40},
      {step(BotAction::Kind::Jump, 0, 24), 100, 1, "100:+Space 102:-Space ", 24},
      // The world turns toward the side last walked: a frame's step that way first if needed.
      {step(BotAction::Kind::Turn, -1, 18), 100, 1, "100:+Left 101:-Left 101:+R 103:-R ", 18},
      {step(BotAction::Kind::Turn, -1, 18), 100, -1, "100:+R 102:-R ", 18},
      {step(BotAction::Kind::Wait, 0, 40), 100, 1, "", 40},
      // A placement waits for the game scene to have started.
      {BotAction::PlacementChoices().front(), 0, 1, "24:touch 26:lift ", 54},
      {BotAction::PlacementChoices().front(), 40, 1, "40:touch 42:lift ", 30},
  };
  // Length depends on the start frame for placements: from 0 the touch is put off to frame 24,
  // giving 24 + 30 = 54, while from 40 it is just 30. A turn that first needs a step to the side
  // delays R by one frame, yet its length stays 18.
  for (const Case& c : cases) {
    std::vector<Event> events;
    c.action.AppendEvents(c.start, c.lastMove, keys, events);
    EXPECT_EQ(Describe(events), c.events) << c.action.Encode();
    EXPECT_EQ(c.action.Length(c.start), c.length) << c.action.Encode();
  }
}

// Direction is compared only through the re-encoded text. The exact match on x means the text form
// must carry it without loss.
TEST(BotActionTest, StepsGoThroughTheirTextFormAndBadTextIsRefused) {
  std::vector<BotAction> all = BotAction::PlayChoices();
  all.insert(all.end(), BotAction::PlacementChoices().begin(), BotAction::PlacementChoices().end());
  for (const BotAction& a : all) {
    BotAction back;
    ASSERT_TRUE(BotAction::Decode(a.Encode(), back)) << a.Encode();
    EXPECT_EQ(back.Encode(), a.Encode());
    EXPECT_EQ(back.kind, a.kind);
    EXPECT_EQ(back.frames, a.frames);
    EXPECT_EQ(back.x, a.x);
  }
  // Among the refused forms are empty text, a missing direction or frame count, zero frames, an
  // unknown letter and a count that is no number.
  for (const char* bad : {"", "W", "W+", "W+0", "W024", "X+10", "P0.5", "P0.5,2,30", "T+ab"}) {
    BotAction out;
    EXPECT_FALSE(BotAction::Decode(bad, out)) << bad;
  }
}

}  // namespace
}  // namespace game
