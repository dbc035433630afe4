/*
 * Edits a text field from on-screen buttons, always at the end of the text: Type, Space and
 * Backspace each move the caret there first, wherever it was left. Update copies the field into
 * the echo label every frame, so changes made to the field by other means show up as well.
 */
#include "game/ui/UIOnScreenKeyboard.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace game {

QT_DEFINE_COMPONENT(UIOnScreenKeyboard)

void UIOnScreenKeyboard::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_field);
  QT_FIELD(_echo);
}

void UIOnScreenKeyboard::Update() {
  engine::InputField* field = _field.Get();
  engine::Text* echo = _echo.Get();
  // The underscore stands in for a caret and exists only in the label, never in the field.
  if (field && echo) echo->SetText(field->text() + "_");
}

void UIOnScreenKeyboard::Type(const std::string& key) {
  engine::InputField* field = _field.Get();
  if (!field || key.empty()) return;
  // The position is counted with Utf8::Length rather than size(), since a character such as "é"
  // takes two bytes.
  field->SetCaretPosition(static_cast<int>(engine::Utf8::Length(field->text())));
  const std::string& t = field->text();
  bool wordStart = t.empty() || t.back() == ' ';
  std::string typed = key;
  // Only single-byte keys change case; applying toupper to one byte of a longer UTF-8 character
  // could corrupt it. After "Jo " the key "s" is typed as "S", after "Jo" as "s".
  if (typed.size() == 1) {
    // toupper and tolower are undefined for negative values other than EOF, which a plain char can
    // hold.
    auto c = static_cast<unsigned char>(typed[0]);
    typed[0] = static_cast<char>(wordStart ? std::toupper(c) : std::tolower(c));
  }
  field->Insert(typed);
}

void UIOnScreenKeyboard::Space() {
  if (engine::InputField* field = _field.Get()) {
    field->SetCaretPosition(static_cast<int>(engine::Utf8::Length(field->text())));
    field->Insert(" ");
  }
}

void UIOnScreenKeyboard::Backspace() {
  if (engine::InputField* field = _field.Get()) {
    field->SetCaretPosition(static_cast<int>(engine::Utf8::Length(field->text())));
    field->Backspace();
  }
}

void UIOnScreenKeyboard::Done() {
  gameObject()->SetActive(false);
}

}  // namespace game
