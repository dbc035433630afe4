#pragma once

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/input/Input.h"

namespace game {

/// The gamepad reader: this frame's and the previous frame's state of pads 0..3, and the
/// rumble motors driven from timed, linearly fading requests. Survives scene loads; the first
/// instance wins and later ones destroy themselves.
class XboxInput : public engine::Component {
  QT_COMPONENT(XboxInput, engine::Component)

 public:
  enum class Button {
    Guide = 0,
    Start = 1,
    Back = 2,
    A = 3,
    B = 4,
    X = 5,
    Y = 6,
    LB = 7,
    RB = 8,
    LeftStick = 9,
    RightStick = 10,
    DpadUp = 11,
    DpadDown = 12,
    DpadLeft = 13,
    DpadRight = 14,
    RightTrigger = 15,
    LeftTrigger = 16
  };
  enum class Axis {
    LeftStickX = 0,
    LeftStickY = 1,
    RightStickX = 2,
    RightStickY = 3,
    LeftTrigger = 4,
    RightTrigger = 5,
    /// The game's own addition: left stick x plus the d-pad's left/right, limited to [-1, 1],
    /// so one movement cascade serves both.
    LeftStickOrDpadX = 6
  };
  enum class Direction { LeftStick = 0, RightStick = 1, Dpad = 2 };

  struct GamePadStates {
    engine::GamePadState PreviousState;
    engine::GamePadState CurrentState;
  };

  /// One rumble request; times are game time in seconds.
  struct Vibration {
    int controllerId = 0;
    float intensity = 0.0f;  ///< 0..1 at the start, falling linearly to 0 at killTime
    float startTime = 0.0f;
    float killTime = 0.0f;
    Vibration() = default;
    /// Starts now and lasts `duration` seconds of game time.
    Vibration(int controllerID, float intensity, float duration);
  };

  static constexpr float TRIGGER_DEAD_SPACE = 0.1215f;
  static constexpr int PAD_COUNT = 4;

  static XboxInput* singleton() { return _singleton.Get(); }
  /// Pads that were connected at the last state update.
  static inline int connectedControllerCount = 0;

  void Awake() override;
  void Update() override;

  /// Advances the pad states once per frame: in this object's frame step, or earlier when a
  /// reader asks first, so a button pressed before frame F is seen in frame F whatever the
  /// order of the frame steps.
  void AdvanceFrame();
  void UpdateVibrations();
  void UpdateStates();

  // Queries on the live instance; `gamePad` is 0..3.
  static bool IsConnected(int gamePad);
  static bool GetButton(int gamePad, Button button);
  static bool GetButtonDown(int gamePad, Button button);
  static bool GetButtonUp(int gamePad, Button button);
  static bool GetButtonState(const engine::GamePadState& state, int gamePad, Button button);
  static float GetAxis(int gamePad, Axis axis);
  static engine::Vector2 GetDirection(int gamePad, Direction direction);

  void AddVibration(const Vibration& vibration) { _vibrations.push_back(vibration); }
  void ClearAllVibrations() { _vibrations.clear(); }
  void ClearControllerVibrations(int controllerId);

  const std::vector<Vibration>& vibrations() const { return _vibrations; }
  /// Summed strength of the pad's requests at the last update (before limiting to 1).
  float ControllerVibration(int pad) const { return _controllerVibrations[pad]; }

 private:
  static inline engine::Handle<XboxInput> _singleton;
  /// The live instance, advanced to this frame; null when there is none.
  static XboxInput* Live();

  std::array<GamePadStates, PAD_COUNT> _gamePadStates{};
  std::vector<Vibration> _vibrations;
  std::array<float, PAD_COUNT> _controllerVibrations{};
  uint64_t _advancedFrame = ~0ull;
};

}  // namespace game

QT_ENUM_NAMES(game::XboxInput::Button, "Guide", "Start", "Back", "A", "B", "X", "Y", "LB", "RB",
              "LeftStick", "RightStick", "DpadUp", "DpadDown", "DpadLeft", "DpadRight",
              "RightTrigger", "LeftTrigger")
QT_ENUM_NAMES(game::XboxInput::Axis, "LeftStickX", "LeftStickY", "RightStickX", "RightStickY",
              "LeftTrigger", "RightTrigger", "LeftStickOrDpadX")
QT_ENUM_NAMES(game::XboxInput::Direction, "LeftStick", "RightStick", "Dpad")
