#include "engine/input/InputRecorder.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/GamePadMapping.h"
#include "engine/platform/FileService.h"

namespace engine {

namespace {

struct Shared {
  std::map<std::string, std::string> extras;
  std::string error;
};

Shared& G() {
  static Shared g;
  return g;
}

constexpr int MAX_FINGERS = 16;

}  // namespace

void InputRecorder::SetExtraMember(const std::string& name, const std::string& jsonText) {
  G().extras[name] = jsonText;
}

const std::string& InputRecorder::writeError() {
  return G().error;
}

void InputRecorder::Add(Replay::Event e) {
  e.frame = static_cast<int64_t>(_frame);
  _events.push_back(std::move(e));
}

void InputRecorder::EndFrame() {
  using T = Replay::Event::Type;
  const Input::FrameState& s = Input::frameState();
  const int w = Screen::width(), h = Screen::height();
  _any = true;

  for (const Touch& t : s.touches) {
    if (t.fingerId < 0 || t.fingerId >= MAX_FINGERS) continue;
    Replay::Event e;
    e.finger = t.fingerId;
    Vector2 f = Replay::ExactFractions(t.position, w, h);
    e.x = f.x;
    e.y = f.y;
    e.hasPosition = true;
    switch (t.phase) {
      case TouchPhase::Began:
        e.type = T::TouchDown;
        break;
      case TouchPhase::Moved:
        e.type = T::TouchMove;
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        e.type = T::TouchUp;
        break;
      case TouchPhase::Stationary:
        continue;
    }
    Add(e);
  }

  std::set<std::string> keys(s.keysHeld.begin(), s.keysHeld.end());
  for (const std::string& k : _keys)
    if (!keys.count(k)) {
      Replay::Event e;
      e.type = T::KeyUp;
      e.key = k;
      Add(e);
    }
  for (const std::string& k : keys)
    if (!_keys.count(k)) {
      Replay::Event e;
      e.type = T::KeyDown;
      e.key = k;
      Add(e);
    }
  _keys = std::move(keys);

  for (int p = 0; p < 4; ++p) {
    const GamePadState& now = s.pads[p];
    GamePadState& was = _pads[p];
    if (!now.connected && !was.connected) continue;
    for (const std::string& b : GamePadMapping::ButtonNames()) {
      bool down = GamePadMapping::GetButton(now, b);
      if (down == GamePadMapping::GetButton(was, b)) continue;
      Replay::Event e;
      e.type = down ? T::PadDown : T::PadUp;
      e.pad = p;
      e.key = b;
      Add(e);
    }
    for (const std::string& a : GamePadMapping::AxisNames()) {
      float v = GamePadMapping::GetAxis(now, a);
      if (v == GamePadMapping::GetAxis(was, a)) continue;
      Replay::Event e;
      e.type = T::PadAxis;
      e.pad = p;
      e.key = a;
      e.value = v;
      Add(e);
    }
    was = now;
  }
}

void InputRecorder::Shutdown() {
  if (_written) return;
  _written = true;
  std::vector<Replay::Event> events = _events;
  if (_any) {
    Replay::Event quit;
    quit.type = Replay::Event::Type::Quit;
    quit.frame = static_cast<int64_t>(_frame);
    events.push_back(quit);
  }
  std::vector<std::string> extras;
  extras.push_back("\"window\": [" + std::to_string(Screen::width()) + ", " +
                   std::to_string(Screen::height()) + "]");
  for (const auto& [name, text] : G().extras) extras.push_back("\"" + name + "\": " + text);
  FileWriteResult written = FileService::WriteOutput(_path, Replay::FileText(events, extras));
  if (!written) {
    G().error = "the recorded run was not written: " + written.error;
    Log::Error("input", G().error);
  } else {
    Log::Info("input", "recorded " + std::to_string(_frame + 1) + " frames into " + _path);
  }
}

}  // namespace engine
