/*
 * Turns replay JSON into a list of events ordered by frame, plays that list back as per-frame
 * input state and writes events out again as JSON. Load reads the text and hands it to Parse,
 * which checks each event through a Checker, sorts the list and then checks that touch moves and
 * releases follow a press. Step walks the list with the cursor _next and updates keys, pads and
 * touches that carry over from call to call. Append and DropPlayed depend on how far Step has
 * come, so a list can grow at its end while its played front is let go.
 */
#include "engine/input/Replay.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/AssetDatabase.h"
#include "engine/input/GamePadMapping.h"
#include "engine/input/KeyNames.h"
#include "engine/platform/FileService.h"

namespace engine {

namespace {

// Joins names in quotes for an error message, with `last` before the final one: a, b and c give
// "a", "b" and "c". A single name gets no separator and an empty list gives an empty string.
std::string Listed(const std::vector<std::string>& names, const char* last = " and ") {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i)
    out += (i ? (i + 1 == names.size() ? last : ", ") : "") + ("\"" + names[i] + "\"");
  return out;
}

// SDL knows some two hundred key names: the nearest few, and where all of them are listed.
std::string KeyHint(const std::string& name) {
  std::vector<std::string> near = KeyNames::Closest(name);
  std::string all = "key names are SDL's; docs/replays.md lists them all";
  return near.empty() ? all : "did you mean " + Listed(near, " or ") + "? (" + all + ")";
}

using nlohmann::json;
constexpr int MAX_FINGERS = 16;

// Reads the fields of one event and throws at the first problem. It holds references only, so it
// must not outlive the json and file name it was made from.
struct Checker {
  const std::string& file;
  size_t index;
  const json& e;
  [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
    throw AssetError(file, "event " + std::to_string(index), field, what);
  }
  // Null comes back only for an absent optional field, so a caller that passes required = true may
  // dereference the result at once. A field written as JSON null counts as present and then fails
  // the caller's type check.
  const json* Get(const char* field, bool required) const {
    auto it = e.find(field);
    if (it == e.end()) {
      if (required) Fail(field, "missing");
      return nullptr;
    }
    return &*it;
  }
  double Fraction(const char* field, bool required, bool& present) const {
    const json* j = Get(field, required);
    present = j != nullptr;
    if (!j) return 0;
    if (!j->is_number()) Fail(field, "expected a number from 0 to 1");
    double v = j->get<double>();
    if (!(v >= 0.0 && v <= 1.0)) Fail(field, "expected a number from 0 to 1");
    return v;
  }
  int Int(const char* field, bool required, int lo, int hi, int fallback) const {
    const json* j = Get(field, required);
    if (!j) return fallback;
    if (!j->is_number_integer()) Fail(field, "expected an integer");
    // The range is checked in 64 bits before narrowing: a finger of 4294967296 would become 0 in a
    // 32-bit int and pass.
    int64_t v = j->get<int64_t>();
    if (v < lo || v > hi)
      Fail(field, "expected " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v);
  }
  std::string String(const char* field) const {
    const json* j = Get(field, true);
    if (!j->is_string()) Fail(field, "expected a string");
    return j->get<std::string>();
  }
  // Makes a misspelt optional field such as "fingr" an error instead of silently leaving the
  // default in force. Parse calls it last for an event, so a missing or bad known field is
  // reported first.
  void OnlyFields(std::initializer_list<const char*> allowed) const {
    for (auto it = e.begin(); it != e.end(); ++it) {
      bool ok = it.key() == "frame" || it.key() == "type" || it.key() == "comment";
      for (const char* a : allowed) ok = ok || it.key() == a;
      if (!ok) Fail(it.key(), "unknown field");
    }
  }
};

}  // namespace

Replay Replay::Load(const std::string& path) {
  FileReadResult file = FileService::ReadWhole(path, FileService::MAX_DOCUMENT_BYTES);
  switch (file.status) {
    case FileReadResult::Status::Ok:
      return Parse(file.data, path);
    case FileReadResult::Status::Missing:
      throw AssetError(path, "", "", "cannot open replay file");
    case FileReadResult::Status::TooLarge:
      throw AssetError(path, "", "",
                       "a replay file larger than " +
                           std::to_string(FileService::MAX_DOCUMENT_BYTES) + " bytes");
    case FileReadResult::Status::Failed:
      break;
  }
  throw AssetError(path, "", "",
                   file.errorCode == EINVAL
                       ? std::string("not a regular file (a replay is a JSON file)")
                       : file.error);
}

Replay Replay::Parse(const std::string& text, const std::string& file) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    throw AssetError(file, "", "", std::string("not valid JSON: ") + e.what());
  }
  if (!root.is_object() || !root.contains("events") || !root["events"].is_array())
    throw AssetError(file, "", "events", "expected {\"events\": [...]}");
  Replay r;
  const json& list = root["events"];
  for (size_t i = 0; i < list.size(); ++i) {
    const json& e = list[i];
    if (!e.is_object())
      throw AssetError(file, "event " + std::to_string(i), "", "expected an object");
    Checker c{file, i, e};
    Event ev;
    ev.index = i;
    const json* f = c.Get("frame", true);
    // Negative frames are refused here and in Append because Step compares the frame as unsigned,
    // where -1 would become a huge number and hold up the events behind it.
    if (!f->is_number_integer() || f->get<int64_t>() < 0)
      c.Fail("frame", "expected a frame number from 0");
    ev.frame = f->get<int64_t>();
    std::string type = c.String("type");
    if (type == "touch_down" || type == "touch_move" || type == "touch_up") {
      ev.type = type == "touch_down"   ? Event::Type::TouchDown
                : type == "touch_move" ? Event::Type::TouchMove
                                       : Event::Type::TouchUp;
      bool required = ev.type != Event::Type::TouchUp;
      bool hasX = false, hasY = false;
      ev.x = c.Fraction("x", required, hasX);
      ev.y = c.Fraction("y", required, hasY);
      if (hasX != hasY) c.Fail(hasX ? "y" : "x", "missing");
      ev.hasPosition = hasX;
      ev.finger = c.Int("finger", false, 0, MAX_FINGERS - 1, 0);
      c.OnlyFields({"x", "y", "finger"});
    } else if (type == "key_down" || type == "key_up") {
      ev.type = type == "key_down" ? Event::Type::KeyDown : Event::Type::KeyUp;
      ev.key = c.String("key");
      if (!KeyNames::IsKey(ev.key))
        c.Fail("key", "unknown key name \"" + ev.key + "\"; " + KeyHint(ev.key));
      c.OnlyFields({"key"});
    } else if (type == "pad_down" || type == "pad_up") {
      ev.type = type == "pad_down" ? Event::Type::PadDown : Event::Type::PadUp;
      ev.pad = c.Int("pad", true, 0, 3, 0);
      ev.key = c.String("button");
      if (!GamePadMapping::IsButtonName(ev.key))
        c.Fail("button", "unknown pad button \"" + ev.key + "\"; the buttons are " +
                             Listed(GamePadMapping::ButtonNames()));
      c.OnlyFields({"pad", "button"});
    } else if (type == "pad_axis") {
      ev.type = Event::Type::PadAxis;
      ev.pad = c.Int("pad", true, 0, 3, 0);
      ev.key = c.String("axis");
      if (!GamePadMapping::IsAxisName(ev.key))
        c.Fail("axis", "unknown pad axis \"" + ev.key + "\"; the axes are " +
                           Listed(GamePadMapping::AxisNames()));
      const json* v = c.Get("value", true);
      if (!v->is_number()) c.Fail("value", "expected a number");
      ev.value = v->get<float>();
      // Axes whose name ends in "Trigger" take 0 to 1 and the others -1 to 1, so -0.5 is refused
      // for a trigger only.
      bool trigger = ev.key.ends_with("Trigger");
      if (trigger ? !(ev.value >= 0 && ev.value <= 1) : !(ev.value >= -1 && ev.value <= 1))
        c.Fail("value", trigger ? "expected 0 to 1" : "expected -1 to 1");
      c.OnlyFields({"pad", "axis", "value"});
    } else if (type == "quit") {
      ev.type = Event::Type::Quit;
      c.OnlyFields({});
    } else if (type == "focus_lost" || type == "focus_gained") {
      ev.type = type == "focus_lost" ? Event::Type::FocusLost : Event::Type::FocusGained;
      c.OnlyFields({});
    } else {
      c.Fail("type",
             "unknown event type \"" + type + "\"; the types are " +
                 Listed({"touch_down", "touch_move", "touch_up", "key_down", "key_up", "pad_down",
                         "pad_up", "pad_axis", "focus_lost", "focus_gained", "quit"}));
    }
    r._events.push_back(ev);
  }
  // Events may stand in any order in the file. The sort must be stable because events of one frame
  // play in file order: a touch_down and a touch_up both at frame 30 must not swap.
  std::stable_sort(r._events.begin(), r._events.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  // A release needs its press before it (in frame order, then file order).
  bool down[MAX_FINGERS] = {};
  // This runs on the sorted list, since file order alone does not give the order of play; ev.index
  // still names the event's place in the file. A finger may stay down at the end of the replay.
  for (const Event& ev : r._events) {
    if (ev.type == Event::Type::TouchDown) down[ev.finger] = true;
    if (ev.type == Event::Type::TouchMove || ev.type == Event::Type::TouchUp) {
      if (!down[ev.finger])
        throw AssetError(file, "event " + std::to_string(ev.index), "finger",
                         "no touch of finger " + std::to_string(ev.finger) + " is down");
      if (ev.type == Event::Type::TouchUp) down[ev.finger] = false;
    }
  }
  return r;
}

// Applies the events due up to `frame`, then builds the state from what is held. Events of skipped
// frames are not lost: with events at 3 and 5, a first call for frame 5 plays both. Fractions
// become pixels with this call's size, so 0.5, 0.25 in 800 x 600 gives 400, 450 counted from the
// bottom left.
Input::FrameState Replay::Step(uint64_t frame, int width, int height) {
  _nextFrame = frame + 1;
  auto toPixels = [&](double fx, double fy) { return ToPixels(fx, fy, width, height); };
  while (_next < _events.size() && static_cast<uint64_t>(_events[_next].frame) <= frame) {
    const Event& e = _events[_next++];
    switch (e.type) {
      case Event::Type::TouchDown:
        _fingerPos[e.finger] = toPixels(e.x, e.y);
        _touches.Down(e.finger, _fingerPos[e.finger]);
        break;
      case Event::Type::TouchMove:
        _fingerPos[e.finger] = toPixels(e.x, e.y);
        _touches.Move(e.finger, _fingerPos[e.finger]);
        break;
      case Event::Type::TouchUp:
        // A release without a position ends at the finger's last known place, which _fingerPos
        // remembers for this purpose.
        if (e.hasPosition) _fingerPos[e.finger] = toPixels(e.x, e.y);
        _touches.Up(e.finger, _fingerPos[e.finger]);
        break;
      case Event::Type::KeyDown:
        _keys.insert(e.key);
        break;
      case Event::Type::KeyUp:
        _keys.erase(e.key);
        break;
      case Event::Type::PadDown:
      case Event::Type::PadUp:
        _pads[e.pad].connected = true;
        GamePadMapping::SetButton(_pads[e.pad], e.key, e.type == Event::Type::PadDown);
        break;
      case Event::Type::PadAxis:
        _pads[e.pad].connected = true;
        GamePadMapping::SetAxis(_pads[e.pad], e.key, e.value);
        break;
      case Event::Type::Quit:
        _quit = true;
        break;
      case Event::Type::FocusLost:
      case Event::Type::FocusGained:
        _focused = e.type == Event::Type::FocusGained;
        break;
    }
  }
  Input::FrameState s;
  s.touches = _touches.Frame();
  // Finger 0 is also the mouse, as the left button is on a desktop.
  _mouseDown = _touches.IsDown(0);
  for (const Touch& t : s.touches)
    if (t.fingerId == 0 || _mouseDown) {
      _mouse = _fingerPos[0];
      _mouseSeen = true;
      break;
    }
  s.mouse = _mouse;
  s.mouseButtons[0] = _mouseDown;
  s.mousePresent = _mouseSeen;
  s.keysHeld.assign(_keys.begin(), _keys.end());
  for (int i = 0; i < 4; ++i) s.pads[i] = _pads[i];
  s.focused = _focused;
  return s;
}

// Keeps the list sorted by adding at the end only. After Step(9), frame 9 is refused and frame 10
// accepted, unless the list already holds a later one; a frame equal to the last event's goes
// behind it. The caller must pass a finger of 0 to 15 and a pad of 0 to 3, which Step uses as
// array indexes.
bool Replay::Append(Event e) {
  if (e.frame < 0 || static_cast<uint64_t>(e.frame) < _nextFrame) return false;
  if (!_events.empty() && e.frame < _events.back().frame) return false;
  // Numbering runs on across dropped events: with 300 dropped and 20 in the list, the new event
  // gets 320.
  e.index = _dropped + _events.size();
  _events.push_back(std::move(e));
  return true;
}

// Acts once at least 256 events are played and they make up at least half the list, so a drop
// never moves more events than it removes. With 300 played of 500 it drops 300 and moves 200; with
// 300 of 700 it waits. The cursor goes back to 0 because the next event is then at the front.
void Replay::DropPlayed() {
  // In batches, so that a frame's call costs nothing and the rest is moved rarely.
  if (_next < 256 || _next * 2 < _events.size()) return;
  _events.erase(_events.begin(), _events.begin() + static_cast<ptrdiff_t>(_next));
  _dropped += _next;
  _next = 0;
}

namespace {

const char* TypeName(Replay::Event::Type t) {
  using T = Replay::Event::Type;
  switch (t) {
    case T::TouchDown:
      return "touch_down";
    case T::TouchMove:
      return "touch_move";
    case T::TouchUp:
      return "touch_up";
    case T::KeyDown:
      return "key_down";
    case T::KeyUp:
      return "key_up";
    case T::PadDown:
      return "pad_down";
    case T::PadUp:
      return "pad_up";
    case T::PadAxis:
      return "pad_axis";
    case T::Quit:
      return "quit";
  }
  return "quit";
}

}  // namespace

std::string Replay::EventJson(const Event& e) {
  using T = Event::Type;
  json j = json::object();
  j["frame"] = e.frame;
  j["type"] = TypeName(e.type);
  switch (e.type) {
    case T::TouchDown:
    case T::TouchMove:
    case T::TouchUp:
      // A release without a position is written without x and y, so that Parse reads it back as
      // having none.
      if (e.type != T::TouchUp || e.hasPosition) {
        j["x"] = e.x;
        j["y"] = e.y;
      }
      if (e.finger != 0) j["finger"] = e.finger;
      break;
    case T::KeyDown:
    case T::KeyUp:
      j["key"] = e.key;
      break;
    case T::PadDown:
    case T::PadUp:
      j["pad"] = e.pad;
      j["button"] = e.key;
      break;
    case T::PadAxis:
      j["pad"] = e.pad;
      j["axis"] = e.key;
      // The json library stores this float as a double, so 0.1f is written as 0.10000000149011612
      // and reads back as the same float.
      j["value"] = e.value;
      break;
    case T::Quit:
      break;
  }
  // nlohmann writes members in name order; the frame and type lead in every file we write.
  std::string out =
      "{\"frame\": " + std::to_string(e.frame) + ", \"type\": \"" + TypeName(e.type) + "\"";
  // The json object serves to quote and escape the remaining members, giving for example {"frame":
  // 30, "type": "key_down", "key": "Space"}.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "frame" || it.key() == "type") continue;
    out += ", " + json(it.key()).dump() + ": " + it.value().dump();
  }
  return out + "}";
}

// Extra members go in as they are, so each must be valid JSON text without a trailing comma. Parse
// looks only at "events" and ignores them. With no events and no extras the result is {"events":
// []} and a newline.
std::string Replay::FileText(const std::vector<Event>& events,
                             const std::vector<std::string>& extraMembers) {
  std::string out = "{\"events\": [";
  for (size_t i = 0; i < events.size(); ++i)
    out += std::string(i ? ",\n  " : "\n  ") + EventJson(events[i]);
  out += events.empty() ? "]" : "\n]";
  for (const std::string& m : extraMembers) out += ",\n" + m;
  return out + "}\n";
}

// Inverts ToPixels, including the flip of y: pixel 400, 450 in 800 x 600 gives 0.5 and 0.25. A
// point outside the window is clamped to its edge and so does not map back to itself, and a window
// without area gives 0, 0 to avoid dividing by zero.
void Replay::ExactFractions(Vector2 pixels, int width, int height, double& fx, double& fy) {
  fx = fy = 0;
  if (width <= 0 || height <= 0) return;
  const double w = width, h = height;
  fx = std::clamp(static_cast<double>(pixels.x) / w, 0.0, 1.0);
  fy = std::clamp(1.0 - static_cast<double>(pixels.y) / h, 0.0, 1.0);
  // A double's quotient is far finer than a float's pixel: the product rounds back to it. A
  // step either way mends the rare tie.
  for (double* f : {&fx, &fy})
    for (int i = 0; i < 4 && ToPixels(fx, fy, width, height) != pixels; ++i) {
      const double was = *f;
      for (double next : {std::nextafter(was, 0.0), std::nextafter(was, 1.0)}) {
        *f = next;
        if (ToPixels(fx, fy, width, height) == pixels) return;
      }
      *f = was;
    }
}

}  // namespace engine
