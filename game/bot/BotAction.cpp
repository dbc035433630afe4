/*
 * Translates the bot's steps into timed touch and key events, converts them to and from a short
 * text form, and lists the steps the search may try. A step knows neither its start frame nor the
 * side last walked; the caller supplies both and carries them on with Length and LastMoveAfter. A
 * step's events therefore depend on the steps played before it, and replaying it needs the same
 * start frame and side.
 */
#include "game/bot/BotAction.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/input/Input.h"
#include "engine/input/KeyNames.h"

namespace game {

using Event = engine::Replay::Event;
using Type = Event::Type;

BotKeys BotKeys::FromBindings() {
  BotKeys k;
  // An action with no key bound leaves the default name in place, such as Space for jump.
  auto first = [](const std::vector<std::string>& keys, std::string& into) {
    if (!keys.empty()) into = engine::KeyNames::DisplayName(keys.front());
  };
  first(engine::Input::AxisKeys("Horizontal", false), k.left);
  first(engine::Input::AxisKeys("Horizontal", true), k.right);
  first(engine::Input::ButtonKeys("Jump"), k.jump);
  first(engine::Input::ButtonKeys("Rotate"), k.rotate);
  return k;
}

namespace {

Event Key(int64_t frame, Type type, const std::string& key) {
  Event e;
  e.frame = frame;
  e.type = type;
  e.key = key;
  return e;
}

// A turn lets the view follow before the next decision; a press lasts two frames, as a quick
// tap does.
constexpr int64_t PRESS_FRAMES = 2;

}  // namespace

// A placement also counts the frames it waits: with 30 frames, one started on frame 0 touches on
// 24 and lasts 54, while one started on frame 100 lasts 30.
int64_t BotAction::Length(int64_t startFrame) const {
  if (kind == Kind::Place)
    return std::max<int64_t>(startFrame, EARLIEST_PLACE_FRAME) - startFrame + frames;
  return frames;
}

void BotAction::AppendEvents(int64_t start, int lastMove, const BotKeys& keys,
                             std::vector<Event>& into) const {
  // Events are gathered apart so that the sort below orders this step alone and leaves the
  // caller's earlier events as they are.
  std::vector<Event> out;
  // Direction 0 would select the right key here; a jump tests for 0 before using it, and Decode
  // refuses a walk or turn without a side.
  const std::string& side = direction < 0 ? keys.left : keys.right;
  switch (kind) {
    case Kind::Place: {
      int64_t at = std::max<int64_t>(start, EARLIEST_PLACE_FRAME);
      Event down;
      down.frame = at;
      down.type = Type::TouchDown;
      down.x = x;
      down.y = y;
      down.hasPosition = true;
      out.push_back(down);
      Event up;
      up.frame = at + PRESS_FRAMES;
      up.type = Type::TouchUp;
      out.push_back(up);
      break;
    }
    case Kind::Walk:
      out.push_back(Key(start, Type::KeyDown, side));
      // The release falls on the first frame after the step: a walk of 8 from frame 100 presses on
      // 100 and lets go on 108.
      out.push_back(Key(start + frames, Type::KeyUp, side));
      break;
    case Kind::Jump:
      out.push_back(Key(start, Type::KeyDown, keys.jump));
      if (direction != 0) out.push_back(Key(start, Type::KeyDown, side));
      out.push_back(Key(start + PRESS_FRAMES, Type::KeyUp, keys.jump));
      // A jump of one frame releases the side key before the jump key, which is why the events
      // need sorting.
      if (direction != 0) out.push_back(Key(start + frames, Type::KeyUp, side));
      break;
    case Kind::Turn: {
      // The world turns toward the side last walked: a one-frame step that way sets it.
      int64_t at = start;
      // Example: a left turn from frame 50 after walking right presses left on 50, releases it on
      // 51, presses rotate on 51 and releases it on 53. The extra frame is not added to the step's
      // length.
      if (direction != lastMove) {
        out.push_back(Key(at, Type::KeyDown, side));
        out.push_back(Key(at + 1, Type::KeyUp, side));
        ++at;
      }
      out.push_back(Key(at, Type::KeyDown, keys.rotate));
      out.push_back(Key(at + PRESS_FRAMES, Type::KeyUp, keys.rotate));
      break;
    }
    case Kind::Wait:
      break;
  }
  // Events of one frame keep the order they were made in; later frames come later.
  std::stable_sort(out.begin(), out.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  into.insert(into.end(), out.begin(), out.end());
}

// A standing jump, a wait or a placement leaves the side unchanged, so a later turn still compares
// against the last real sideways move.
int BotAction::LastMoveAfter(int lastMove) const {
  if ((kind == Kind::Walk || kind == Kind::Turn || kind == Kind::Jump) && direction != 0)
    return direction;
  return lastMove;
}

std::string BotAction::Encode() const {
  char buffer[48];
  char sign = direction < 0 ? '-' : direction > 0 ? '+' : '0';
  switch (kind) {
    case Kind::Place:
      std::snprintf(buffer, sizeof buffer, "P%.9g,%.9g,%d", x, y, frames);
      break;
    case Kind::Walk:
      std::snprintf(buffer, sizeof buffer, "W%c%d", sign, frames);
      break;
    case Kind::Jump:
      std::snprintf(buffer, sizeof buffer, "J%c%d", sign, frames);
      break;
    case Kind::Turn:
      std::snprintf(buffer, sizeof buffer, "T%c%d", sign, frames);
      break;
    case Kind::Wait:
      // The fixed 0 fills the direction slot that Decode expects: a wait of 12 frames is S012,
      // read as direction 0 and length 12.
      std::snprintf(buffer, sizeof buffer, "S0%d", frames);
      break;
  }
  return buffer;
}

// The result is written only on success, so a refused text leaves the caller's value untouched.
bool BotAction::Decode(const std::string& text, BotAction& out) {
  // The shortest valid text is a kind, a direction and one digit, such as W+8.
  if (text.size() < 3) return false;
  BotAction a;
  const char* rest = text.c_str() + 1;
  char* end = nullptr;
  switch (text[0]) {
    case 'P': {
      a.kind = Kind::Place;
      a.x = std::strtof(rest, &end);
      if (*end != ',') return false;
      a.y = std::strtof(end + 1, &end);
      if (*end != ',') return false;
      long f = std::strtol(end + 1, &end, 10);
      // The negated range test also refuses NaN, for which each comparison is false. The limit of
      // 10000 keeps the length within int16_t.
      if (*end || f < 1 || f > 10000 || !(a.x >= 0 && a.x <= 1 && a.y >= 0 && a.y <= 1))
        return false;
      a.frames = static_cast<int16_t>(f);
      out = a;
      return true;
    }
    case 'W':
      a.kind = Kind::Walk;
      break;
    case 'J':
      a.kind = Kind::Jump;
      break;
    case 'T':
      a.kind = Kind::Turn;
      break;
    case 'S':
      a.kind = Kind::Wait;
      break;
    default:
      return false;
  }
  a.direction = text[1] == '-' ? -1 : text[1] == '+' ? 1 : 0;
  if (text[1] != '-' && text[1] != '+' && text[1] != '0') return false;
  // Text without digits gives 0 here and fails the lower bound.
  long f = std::strtol(text.c_str() + 2, &end, 10);
  if (*end || f < 1 || f > 10000) return false;
  if ((a.kind == Kind::Walk || a.kind == Kind::Turn) && a.direction == 0) return false;
  a.frames = static_cast<int16_t>(f);
  out = a;
  return true;
}

const std::vector<BotAction>& BotAction::PlacementChoices() {
  // The camera starts on the starting chamber's free middle; a little off it if that fails.
  static const std::vector<BotAction> choices = [] {
    std::vector<BotAction> v;
    for (auto [x, y] : {std::pair{0.5f, 0.5f}, {0.5f, 0.4f}, {0.42f, 0.5f}, {0.58f, 0.5f}}) {
      BotAction a;
      a.kind = Kind::Place;
      a.x = x;
      a.y = y;
      a.frames = 30;
      v.push_back(a);
    }
    return v;
  }();
  return choices;
}

// The search goes through this list by index from each state, so the order here is the order in
// which steps are tried.
const std::vector<BotAction>& BotAction::PlayChoices() {
  static const std::vector<BotAction> choices = [] {
    std::vector<BotAction> v;
    auto add = [&](Kind k, int d, int frames) {
      BotAction a;
      a.kind = k;
      a.direction = static_cast<int8_t>(d);
      a.frames = static_cast<int16_t>(frames);
      v.push_back(a);
    };
    for (int d : {-1, 1}) {
      add(Kind::Walk, d, 8);
      add(Kind::Walk, d, 24);
    }
    for (int d : {-1, 0, 1}) add(Kind::Jump, d, 24);
    for (int d : {-1, 1}) add(Kind::Jump, d, 40);
    for (int d : {-1, 1}) add(Kind::Turn, d, 18);
    add(Kind::Wait, 0, 12);
    add(Kind::Wait, 0, 40);
    return v;
  }();
  return choices;
}

}  // namespace game
