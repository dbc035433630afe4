#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/TouchTracker.h"

namespace engine {

/// Scripted input, frame by frame, from a replay file:
///   {"events": [{"frame": 30, "type": "touch_down", "x": 0.5, "y": 0.4}, ...]}
/// Types: touch_down / touch_move (x, y: fractions of the window, 0,0 top-left; optional
/// "finger", default 0), touch_up (optional finger, x, y), key_down / key_up (key: SDL key
/// name), pad_down / pad_up (pad 0..3, button), pad_axis (pad, axis, value), focus_lost /
/// focus_gained (the window loses or regains the keyboard focus), quit. docs/replays.md
/// describes the format with every name.
/// Touches are held and reported every frame from down to up; keys and pad buttons are held
/// from down to up; an axis keeps its value until changed; a pad counts as connected from its
/// first event on.
class Replay {
 public:
  struct Event {
    enum class Type {
      TouchDown,
      TouchMove,
      TouchUp,
      KeyDown,
      KeyUp,
      PadDown,
      PadUp,
      PadAxis,
      Quit,
      FocusLost,
      FocusGained
    };
    size_t index = 0;  ///< position in the file
    int64_t frame = 0;
    Type type = Type::Quit;
    double x = 0, y = 0;  ///< fractions of the window, as exact as the file gives them
    bool hasPosition = false;
    int finger = 0;
    std::string key;  ///< key name, pad button or pad axis
    int pad = 0;
    float value = 0;
  };

  /// Reads and checks the whole file; throws AssetError "file: event N: field: what".
  static Replay Load(const std::string& path);
  /// Same for text already read; `file` names it in errors.
  static Replay Parse(const std::string& text, const std::string& file);

  /// The input of `frame` for a drawable of width x height pixels. Frames must come in
  /// increasing order.
  Input::FrameState Step(uint64_t frame, int width, int height);
  /// Adds an event while the replay plays (a player that decides as it goes). Its frame must
  /// not lie before an event already added or before the next frame to step; false if it does.
  bool Append(Event e);
  /// Forgets the events already played, for a player that adds events as it goes over a long
  /// run: only what is still to come is kept. Cheap to call every frame.
  void DropPlayed();
  /// The frame after the last one stepped (0 before the first).
  uint64_t nextFrame() const { return _nextFrame; }

  /// One event as the file writes it ({"frame": 30, "type": "touch_down", "x": ..}).
  static std::string EventJson(const Event& e);
  /// A whole replay file: {"events": [...]} with one event a line, then `extraMembers` (text
  /// of further members, each `"name": value`, already JSON) before the closing brace.
  static std::string FileText(const std::vector<Event>& events,
                              const std::vector<std::string>& extraMembers = {});
  /// Window fractions (0,0 top left) to pixels (origin bottom left), as Step does it.
  static Vector2 ToPixels(double fx, double fy, int width, int height) {
    return Vector2{static_cast<float>(fx * width), static_cast<float>((1.0 - fy) * height)};
  }
  /// The fractions that Step turns back into exactly this pixel position (what a recorded
  /// position must be so that its replay touches the very same point): kept as doubles, they
  /// hold any pixel a float can name.
  static void ExactFractions(Vector2 pixels, int width, int height, double& fx, double& fy);
  /// True once the quit event's frame was stepped.
  bool quitReached() const { return _quit; }
  const std::vector<Event>& events() const { return _events; }

 private:
  std::vector<Event> _events;  // stable-sorted by frame
  size_t _next = 0;
  size_t _dropped = 0;  // events played and let go before _events[0]
  TouchTracker _touches;
  std::set<std::string> _keys;
  Vector2 _fingerPos[16];
  GamePadState _pads[4];
  Vector2 _mouse;
  bool _mouseDown = false, _mouseSeen = false;
  bool _focused = true;
  bool _quit = false;
  uint64_t _nextFrame = 0;
};

}  // namespace engine
