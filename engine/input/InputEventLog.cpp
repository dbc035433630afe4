/*
 * Turns successive frames of input into a list of replay events by comparing each frame with what
 * was remembered from the last capture. Capture goes through touches, keys and pads in that order,
 * adds an event per difference, and then updates the remembered state, so it has to run once per
 * frame in frame order.
 */
#include "engine/input/InputEventLog.h"

#include "engine/core/Screen.h"
#include "engine/input/GamePadMapping.h"

namespace engine {

namespace {

// Only finger ids 0 to 15 are logged; touches with other ids are skipped.
constexpr int MAX_FINGERS = 16;

}  // namespace

// Since the remembered state goes too, a key still held gets a fresh KeyDown at the next Capture,
// while a touch under way stays out until its finger begins again.
void InputEventLog::Clear() {
  _events.clear();
  _keys.clear();
  _fingers.clear();
  for (GamePadState& p : _pads) p = GamePadState{};
}

void InputEventLog::Add(int64_t frame, Replay::Event e) {
  e.frame = frame;
  _events.push_back(std::move(e));
}

void InputEventLog::Capture(int64_t frame) {
  using T = Replay::Event::Type;
  const Input::FrameState& s = Input::givenFrameState();
  const int w = Screen::width(), h = Screen::height();

  for (const Touch& t : s.touches) {
    if (t.fingerId < 0 || t.fingerId >= MAX_FINGERS) continue;
    Replay::Event e;
    e.finger = t.fingerId;
    Replay::ExactFractions(t.position, w, h, e.x, e.y);
    e.hasPosition = true;
    switch (t.phase) {
      case TouchPhase::Began:
        e.type = T::TouchDown;
        break;
      case TouchPhase::Moved:
        e.type = T::TouchMove;
        break;
      case TouchPhase::Ended:
      // A cancelled touch is logged as a plain release, so the two cannot be told apart in the
      // events.
      case TouchPhase::Canceled:
        e.type = T::TouchUp;
        break;
      case TouchPhase::Stationary:
        // Continues the touch loop, not just the switch: a resting finger adds no event.
        continue;
    }
    // A touch held from before the log began has no start in it: it is left out.
    if (e.type == T::TouchDown)
      _fingers.insert(e.finger);
    else if (!_fingers.count(e.finger))
      continue;
    // Forgetting the finger means a later touch that reuses its id must begin again before its
    // moves are logged.
    if (e.type == T::TouchUp) _fingers.erase(e.finger);
    Add(frame, e);
  }

  // The set drops duplicates and sorts the names, so releases and then presses come out in a fixed
  // order whatever order the source listed them in.
  std::set<std::string> keys(s.keysHeld.begin(), s.keysHeld.end());
  for (const std::string& k : _keys)
    if (!keys.count(k)) {
      Replay::Event e;
      e.type = T::KeyUp;
      e.key = k;
      Add(frame, e);
    }
  for (const std::string& k : keys)
    if (!_keys.count(k)) {
      Replay::Event e;
      e.type = T::KeyDown;
      e.key = k;
      Add(frame, e);
    }
  _keys = std::move(keys);

  for (int p = 0; p < 4; ++p) {
    const GamePadState& now = s.pads[p];
    GamePadState& was = _pads[p];
    // A pad that was connected last time is still compared in the frame it goes away, so buttons
    // that no longer read as down get their PadUp.
    if (!now.connected && !was.connected) continue;
    for (const std::string& b : GamePadMapping::ButtonNames()) {
      bool down = GamePadMapping::GetButton(now, b);
      if (down == GamePadMapping::GetButton(was, b)) continue;
      Replay::Event e;
      e.type = down ? T::PadDown : T::PadUp;
      e.pad = p;
      e.key = b;
      Add(frame, e);
    }
    for (const std::string& a : GamePadMapping::AxisNames()) {
      float v = GamePadMapping::GetAxis(now, a);
      // Compared exactly, without a tolerance: leaving out small changes would make a replayed
      // axis differ from the recorded one.
      if (v == GamePadMapping::GetAxis(was, a)) continue;
      Replay::Event e;
      e.type = T::PadAxis;
      e.pad = p;
      e.key = a;
      e.value = v;
      Add(frame, e);
    }
    was = now;
  }
}

}  // namespace engine
