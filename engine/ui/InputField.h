#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIAction.h"

namespace engine {

class Graphic;
class Text;

/// A single-line text input. A press focuses it and puts the caret under the pointer; while
/// focused it takes the frame's typed text (Input::inputString) and the keys Backspace,
/// Delete, Left, Right (repeating while held), Home, End, and Return or Escape to finish.
/// Pressing elsewhere finishes too. The text never holds more than characterLimit code points
/// (0: no limit), never holds control characters, and text that is not valid UTF-8 is refused
/// whole. The label is its textComponent (drawn without rich text); the placeholder shows while
/// the text is empty.
class InputField : public Selectable {
  QT_COMPONENT(InputField, Selectable)

 public:
  void Reflect(FieldVisitor& v) override;
  void Awake() override;
  void OnDisable() override;
  void Update() override;

  const std::string& text() const { return _text; }
  /// Replaces the text (filtered and cut to the limit as typed text is); false and unchanged
  /// when `t` is not valid UTF-8.
  bool SetText(const std::string& t);
  bool SetTextWithoutNotify(const std::string& t);
  int characterLimit() const { return _characterLimit; }
  /// Also cuts the current text to the new limit.
  void SetCharacterLimit(int limit);
  bool readOnly() const { return _readOnly; }
  void SetReadOnly(bool on) { _readOnly = on; }
  Text* textComponent() const;
  void SetTextComponent(Text* t);
  Graphic* placeholder() const;
  void SetPlaceholder(Graphic* g);

  bool isFocused() const { return _focused; }
  void ActivateInputField();
  /// Ends editing and runs onEndEdit.
  void DeactivateInputField();
  /// Caret position in code points from the start.
  int caretPosition() const { return _caret; }
  void SetCaretPosition(int index);

  // Editing at the caret, as the keys do (also while not focused; nothing when read-only).
  /// Inserts typed text; false when it is not valid UTF-8 (nothing inserted).
  bool Insert(const std::string& utf8);
  void Backspace();
  void DeleteForward();
  void MoveCaret(int codePoints);

  void OnPointerDown(const PointerEventData& e) override;
  void OnDeselect() override;
  /// Enter or A starts typing.
  void OnSubmit() override { ActivateInputField(); }

  /// Authored listeners run after each change of the text, and when editing ends.
  UIAction onValueChanged;
  UIAction onEndEdit;
  /// Code listeners get the new text.
  Event<const std::string&> textChanged;
  Event<const std::string&> editEnded;

 private:
  bool Assign(const std::string& t, bool notify);
  void Changed(bool notify);
  void UpdateLabel();
  bool KeyRepeats(const char* key, float now);

  Handle<Text> _textComponent;
  Handle<Graphic> _placeholder;
  std::string _text;
  int _characterLimit = 0;
  bool _readOnly = false;
  float _caretBlinkRate = 0.85f;  ///< blinks per second; 0 keeps it on
  float _caretWidth = 2.0f;       ///< canvas units
  Color _caretColor{0.2f, 0.2f, 0.2f, 1};

  bool _focused = false;
  uint64_t _activatedFrame = ~0ull;
  int _caret = 0;
  float _blinkStart = 0;
  const char* _repeatKey = nullptr;
  float _repeatAt = 0;
};

}  // namespace engine
