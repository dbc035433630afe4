#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/input/Input.h"

namespace engine {
class Text;
}

namespace game {

/// The controls screen: shows the keys and gamepad buttons of the game's actions and rebinds
/// one when the player presses its binding and then the new key or button. A key or button
/// taken from another action hands that action the one it replaces, so no action is left
/// without. Everything goes to the player's own input settings file.
class UIControlsScreen : public engine::Component {
  QT_COMPONENT(UIControlsScreen, engine::Component)

 public:
  /// One row of the screen: the action and the labels of its keys and of its pad button.
  struct Binding {
    std::string action;  ///< "MoveLeft", "MoveRight", "Jump" or "Rotate"
    engine::Handle<engine::Text> keys;
    engine::Handle<engine::Text> pad;
    void Reflect(engine::FieldVisitor& v);
  };

  /// Waits this long for the new key or button before giving up, unscaled seconds.
  static constexpr float CAPTURE_TIMEOUT_SEC = 8.0f;

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  /// Waits for the new key of `action`.
  void RebindKey(const std::string& action);
  /// Waits for the new gamepad button of `action`.
  void RebindPad(const std::string& action);
  /// Drops the player's own bindings of every action.
  void ResetToDefaults();

  /// The action waiting for a key or button, or empty.
  const std::string& capturing() const { return _capturing; }
  /// The keys of an action as the screen shows them ("Space, Up, W").
  static std::string KeysText(const std::string& action);
  /// The pad button of an action as the screen shows it.
  static std::string PadText(const std::string& action);

  /// Binds `key` to `action`, handing a displaced action the old key; false (with a message in
  /// `message`) when the key is kept for something else or the file cannot be written.
  static bool BindKey(const std::string& action, const std::string& key, std::string& message);
  static bool BindPad(const std::string& action, const std::string& button, std::string& message);

 private:
  void StartCapture(const std::string& action, bool pad);
  void EndCapture(const std::string& message);
  void ShowAll();
  void SetStatus(const std::string& message);
  /// A key or pad button that went down this frame, or empty; `cancel` is set by Escape or the
  /// pad's Back / Start.
  std::string PressedKey(bool& cancel) const;
  std::string PressedPadButton(bool& cancel);

  engine::Handle<engine::Text> _status;
  std::vector<Binding> _bindings;

  std::string _capturing;
  bool _capturingPad = false;
  uint64_t _captureFrame = 0;
  float _captureStartSec = 0.0f;
  bool _waitForRelease = false;
  engine::GamePadState _previousPads[4];
};

}  // namespace game
