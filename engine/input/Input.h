#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position;       ///< pixels, origin bottom-left (y up), like the camera's screen space
  Vector2 deltaPosition;  ///< since last frame
  TouchPhase phase = TouchPhase::Began;
};

/// XInput-style pad state (what a platform gamepad reader delivers for pad 0..3).
struct GamePadState {
  bool connected = false;
  bool a = false, b = false, x = false, y = false;
  bool start = false, back = false, guide = false;
  bool leftShoulder = false, rightShoulder = false, leftStick = false, rightStick = false;
  bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;
  Vector2 leftStickAxis, rightStickAxis;    ///< -1..1 each, dead zone applied, y up
  float leftTrigger = 0, rightTrigger = 0;  ///< 0..1
};

/// Input of the current frame, polled once at the start of the frame (before any step) by the
/// platform module or a replay. Key names are SDL's key names ("Right", "Space", "Escape", "A").
/// Pixel positions have their origin at the BOTTOM-left, y up.
class Input {
 public:
  // Touches: real touches, plus the mouse's left button as the first touch on desktop.
  static int touchCount();
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();

  static Vector2 mousePosition();
  static bool GetMouseButton(int button);      ///< 0 left, 1 right, 2 middle
  static bool GetMouseButtonDown(int button);  ///< went down this frame
  static bool GetMouseButtonUp(int button);
  static Vector2 mouseScrollDelta();  ///< wheel this frame (y > 0 away from the user)
  static bool mousePresent();
  /// The window has the keyboard focus (always, headless, unless a replay takes it away).
  static bool windowFocused();
  /// The window lost the focus this frame.
  static bool windowFocusLost();

  static bool GetKey(const std::string& keyName);
  static bool GetKeyDown(const std::string& keyName);  ///< exactly the frame it went down
  static bool GetKeyUp(const std::string& keyName);
  /// UTF-8 text typed this frame (for text fields).
  static const std::string& inputString();

  /// Named virtual buttons and axes from assets/settings/input.json (overridable by
  /// <data folder>/input.json, entry by entry). Unknown names: HasButton/HasAxis false, reads
  /// false/0.
  static bool HasButton(const std::string& name);
  static bool GetButton(const std::string& name);
  static bool GetButtonDown(const std::string& name);
  static bool GetButtonUp(const std::string& name);
  static bool HasAxis(const std::string& name);
  static float GetAxis(const std::string& name);  ///< -1..1
  /// The keys of a virtual button, and of one side of a virtual axis (lower-case key names).
  static std::vector<std::string> ButtonKeys(const std::string& name);
  static std::vector<std::string> AxisKeys(const std::string& name, bool positive);
  /// The gamepad button ("A", "RB", ...) the settings give a virtual button ("padButtons"), or
  /// empty when they give none; the scene's own choice stands then.
  static std::string PadButton(const std::string& name);
  /// Grows each time the settings are (re)loaded, so readers can pick up new bindings.
  static uint64_t settingsRevision();
  /// Grows at every frame whose held keys differ from the previous frame's: what a reader
  /// worked out from the keys still holds while it stays (with settingsRevision).
  static uint64_t keysVersion();
  /// The player's own settings file, <data folder>/input.json.
  static std::string UserSettingsPath();

  /// Pads 0..3 as read this frame.
  static GamePadState GetGamePad(int index);
  /// Rumble strength 0..1 per motor; the platform applies it at the next poll.
  static void SetVibration(int index, float leftMotor, float rightMotor);
  static float vibrationLeft(int index);
  static float vibrationRight(int index);

  // ---- Written by the platform module / replay driver at the start of each frame. ----
  struct FrameState {
    std::vector<Touch> touches;
    Vector2 mouse;
    bool mouseButtons[3] = {};
    bool mousePresent = false;
    Vector2 scroll;
    std::vector<std::string> keysHeld;  ///< SDL key names
    std::string text;
    GamePadState pads[4];
    bool focused = true;  ///< the window has the keyboard focus
  };
  /// Installs this frame's raw state; computes edges against the previous frame. Called by
  /// the frame's source of input (the devices, a replay, the bot).
  static void SetFrameState(const FrameState& s);
  static const FrameState& frameState();
  /// For a screen that keeps input from the game below it (a modal ad): installs what the game
  /// may see instead, as SetFrameState does, while the frame's input as given stays known.
  static void ReplaceFrameState(const FrameState& s);
  /// The frame's input as its source gave it (what a recording of the run keeps).
  static const FrameState& givenFrameState();
  /// Loads the virtual button/axis settings (called once at start-up; tests may call it).
  static bool LoadSettings(std::string& error);
  static void Reset();
};

}  // namespace engine
