#pragma once

#include "engine/core/Component.h"

namespace game {

/// The on-screen input state: two buttons and one axis for this frame and the previous one.
/// On-screen controls write into it during the frame steps (through authored UI actions);
/// its late step rolls the states over, so a held control must write again every frame.
class UIInput : public engine::Component {
  QT_COMPONENT(UIInput, engine::Component)

 public:
  enum class Button { A = 0, B = 1 };
  enum class Axis { Movement = 0 };

  struct State {
    bool a = false;
    bool b = false;
    float movement = 0.0f;  ///< -1..1
  };

  /// The live instance; the last one created wins.
  static UIInput* singleton() { return _singleton.Get(); }

  void Awake() override;
  void LateUpdate() override;

  void InputPress(int button);
  void InputPress(Button button) { InputPress(static_cast<int>(button)); }
  void InputMoveForward(int axis);
  void InputMoveBackward(int axis);
  void InputMove(int axis, float direction);
  void InputMove(Axis axis, float direction) { InputMove(static_cast<int>(axis), direction); }

  // Queries on the live instance (false / 0 when there is none).
  static bool GetButton(Button button);
  static bool GetButtonDown(Button button);
  static bool GetButtonUp(Button button);
  static float GetAxis(Axis axis);
  static bool GetStateButton(const State& state, Button button);
  static float GetStateAxis(const State& state, Axis axis);

  const State& previousState() const { return _previousState; }
  const State& currentState() const { return _currentState; }

 private:
  static inline engine::Handle<UIInput> _singleton;
  State _previousState;
  State _currentState;
};

}  // namespace game

QT_ENUM_NAMES(game::UIInput::Button, "A", "B")
QT_ENUM_NAMES(game::UIInput::Axis, "Movement")
