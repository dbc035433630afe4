#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

namespace game {

/// Keys on the screen for typing a name with a gamepad or a finger: its buttons type into a
/// text field (a word starts with a capital), erase, add a space and close the keyboard. Its
/// own label echoes the field, which the keyboard may cover.
class UIOnScreenKeyboard : public engine::Component {
  QT_COMPONENT(UIOnScreenKeyboard, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;

  /// Types `key` (one character), a capital at the start of a word.
  void Type(const std::string& key);
  void Space();
  void Backspace();
  /// Hides the keyboard.
  void Done();

 private:
  engine::Handle<engine::InputField> _field;
  engine::Handle<engine::Text> _echo;
};

}  // namespace game
