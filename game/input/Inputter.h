#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/input/UIInput.h"
#include "game/input/XboxInput.h"

namespace game {

class Controller;
class Controllable;

/// The game scene's one reader of input. Each frame it reads the engine's virtual buttons and
/// axes, gamepad 0 and the on-screen state through cascades, and the first touch (the mouse's
/// left button counts as one on desktop), and writes the result into the player's controller.
/// On-screen controls must write into UIInput before this object's frame step: put them
/// earlier in the scene file than the Inputter.
class Inputter : public engine::Component {
  QT_COMPONENT(Inputter, engine::Component)

 public:
  enum class GameButton { Jump = 0, Rotate = 1 };
  enum class GameAxis { MovementX = 0 };

  struct Cascade {
    std::string pcName;  ///< the engine's virtual button or axis for this action
    void Reflect(engine::FieldVisitor& v);
  };

  struct ButtonCascade : Cascade {
    enum class DownType { Button = 0, ButtonDown = 1, ButtonUp = 2 };
    UIInput::Button uIButton = UIInput::Button::A;
    XboxInput::Button xboxButton = XboxInput::Button::A;
    DownType downType = DownType::ButtonDown;
    GameButton gameButton = GameButton::Jump;
    float holdDuration = 0.0f;  ///< seconds of game time a Button cascade must be held
    // Run-time state, never stored with the scene.
    float heldDuration = 0.0f;
    bool upSinceLastHold = false;
    void Reflect(engine::FieldVisitor& v);
  };

  struct ButtonSet {
    std::string name;
    std::vector<ButtonCascade> cascades;
    void Reflect(engine::FieldVisitor& v);
  };

  struct AxisCascade : Cascade {
    UIInput::Axis uIAxis = UIInput::Axis::Movement;
    XboxInput::Axis xboxAxis = XboxInput::Axis::LeftStickX;
    GameAxis gameAxis = GameAxis::MovementX;
    void Reflect(engine::FieldVisitor& v);
  };

  struct AxisSet {
    std::string name;
    std::vector<AxisCascade> cascades;
    void Reflect(engine::FieldVisitor& v);
  };

  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;

  /// Takes the player's controller (`player` is the Player object).
  void SetAspects(const Controllable* player);
  void SetController(std::shared_ptr<Controller> controller) {
    _controller = std::move(controller);
  }
  const std::shared_ptr<Controller>& controller() const { return _controller; }

  bool GetButton(const ButtonCascade& cascade) const;
  bool GetButtonDown(const ButtonCascade& cascade) const;
  bool GetButtonUp(const ButtonCascade& cascade) const;
  /// Whether the cascade fires this frame, by its edge type; updates the hold state.
  bool GetButtonState(ButtonCascade& cascade) const;
  /// Sum of the three sources, limited to [-1, 1].
  float GetAxis(const AxisCascade& cascade) const;
  static bool GetTouching();
  /// The first touch, or the mouse pointer when there is none (pixels, origin bottom-left).
  static engine::Vector2 GetTouchPosition();

  std::vector<ButtonSet>& buttonSets() { return _buttonSets; }
  std::vector<AxisSet>& axisSets() { return _axisSets; }

 private:
  void UpdateButtons();
  void UpdateAxes();
  void UpdateTouch();
  /// Takes the gamepad buttons the input settings give the cascades' virtual buttons (the
  /// player's rebinding), else the scene's own choice; again whenever the settings change.
  void ApplyPadBindings();

  std::shared_ptr<Controller> _controller;
  int _inputId = 0;
  bool _touchedLastFrame = false;
  bool _menuOwnedKeys = false;  ///< a focus scope was shown in the last frame
  int _activeButtonSet = 0;
  std::vector<ButtonSet> _buttonSets;
  int _activeAxisSet = 0;
  std::vector<AxisSet> _axisSets;
  uint64_t _bindingsRevision = 0;
  std::vector<std::vector<XboxInput::Button>> _authoredPadButtons;
};

}  // namespace game

QT_ENUM_NAMES(game::Inputter::GameButton, "Jump", "Rotate")
QT_ENUM_NAMES(game::Inputter::GameAxis, "MovementX")
QT_ENUM_NAMES(game::Inputter::ButtonCascade::DownType, "Button", "ButtonDown", "ButtonUp")
