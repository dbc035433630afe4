/*
 * Keeps one line of UTF-8 text with a caret counted in code points, and mirrors both into a label.
 * Edits from code, typing or keys end in Changed, which refreshes the label before it tells
 * listeners. Update reads input only while the field is focused. Ending the focus goes through
 * DeactivateInputField, whether it comes from a key, a deselection, disabling or the field no
 * longer being interactable.
 */
#include "engine/ui/InputField.h"

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine {

QT_DEFINE_COMPONENT(InputField)

namespace {

constexpr float REPEAT_DELAY_SEC = 0.5f;
constexpr float REPEAT_INTERVAL_SEC = 0.05f;

/// Valid UTF-8 without control characters (the field is one line).
std::string WithoutControls(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    // Bytes of a multi-byte character are 0x80 or above, so dropping control bytes one at a time
    // cannot split a character. Without the cast they would be negative where char is signed, and
    // would be dropped too.
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) continue;
    out += ch;
  }
  return out;
}

}  // namespace

void InputField::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("textComponent", _textComponent);
  QT_FIELD_AS("placeholder", _placeholder);
  QT_FIELD_AS("text", _text);
  QT_FIELD_AS("characterLimit", _characterLimit);
  QT_FIELD_AS("readOnly", _readOnly);
  QT_FIELD_AS("caretBlinkRate", _caretBlinkRate);
  QT_FIELD_AS("caretWidth", _caretWidth);
  QT_FIELD_AS("caretColor", _caretColor);
  QT_FIELD(onValueChanged);
  QT_FIELD(onEndEdit);
}

void InputField::Awake() {
  Selectable::Awake();
  if (_characterLimit < 0) _characterLimit = 0;
  // Typed text is shown as typed, never read as tags.
  if (Text* t = textComponent()) t->SetRichText(false);
  // The loaded string has not been filtered or cut yet. Clearing the member gives the moved-from
  // string a known value, and leaves the field empty if Assign refuses the text.
  std::string authored = std::move(_text);
  _text.clear();
  if (!Assign(authored, false))
    Log::Warning("ui", "the text of " + gameObject()->Path() + " is not valid UTF-8; cleared");
  _caret = static_cast<int>(Utf8::Length(_text));
  // Needed for an empty text: Assign then finds nothing changed and returns before it refreshes
  // the label.
  UpdateLabel();
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

Text* InputField::textComponent() const {
  return _textComponent.Get();
}
Graphic* InputField::placeholder() const {
  return _placeholder.Get();
}

void InputField::SetTextComponent(Text* t) {
  // UpdateLabel reaches only the current label, so the old one must lose its caret here.
  if (Text* old = textComponent()) old->SetCaret(-1, _caretColor, _caretWidth);
  _textComponent = t;
  if (t) t->SetRichText(false);
  UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* g) {
  _placeholder = g;
  UpdateLabel();
}

bool InputField::SetText(const std::string& t) {
  return Assign(t, true);
}
bool InputField::SetTextWithoutNotify(const std::string& t) {
  return Assign(t, false);
}

bool InputField::Assign(const std::string& t, bool notify) {
  if (!Utf8::IsValid(t)) return false;
  // Filtering comes before the cut so that control characters don't use up the limit: with a limit
  // of 3, "a", a tab and "bcd" give "abc".
  std::string clean = WithoutControls(t);
  if (_characterLimit > 0) clean = Utf8::Prefix(clean, static_cast<size_t>(_characterLimit));
  // Setting the same text again succeeds without an event, which also ends the recursion when a
  // listener sets the text it was just given.
  if (clean == _text) return true;
  _text = std::move(clean);
  int len = static_cast<int>(Utf8::Length(_text));
  // While the user is typing the caret stays where it is, if the new text is long enough;
  // otherwise it goes to the end.
  _caret = _focused ? std::min(_caret, len) : len;
  Changed(notify);
  return true;
}

void InputField::SetCharacterLimit(int limit) {
  _characterLimit = std::max(0, limit);
  if (_characterLimit > 0 && Utf8::Length(_text) > static_cast<size_t>(_characterLimit)) {
    _text = Utf8::Prefix(_text, static_cast<size_t>(_characterLimit));
    _caret = std::min(_caret, _characterLimit);
    Changed(true);
  }
}

void InputField::Changed(bool notify) {
  // Restarting the blink shows the caret right after an edit.
  _blinkStart = Time::unscaledTime();
  UpdateLabel();
  if (!notify) return;
  textChanged.Invoke(_text);
  onValueChanged.Invoke();
}

bool InputField::Insert(const std::string& utf8) {
  // Checked before _readOnly, so invalid text returns false even for a read-only field, while
  // valid text returns true there and is ignored.
  if (!Utf8::IsValid(utf8)) return false;
  if (_readOnly) return true;
  std::string clean = WithoutControls(utf8);
  if (_characterLimit > 0) {
    size_t len = Utf8::Length(_text), limit = static_cast<size_t>(_characterLimit);
    // With a limit of 5 and 4 code points present, "xyz" is cut to "x". The comparison keeps the
    // unsigned subtraction from wrapping when the text is already full.
    clean = Utf8::Prefix(clean, len >= limit ? 0 : limit - len);
  }
  if (clean.empty()) return true;
  _text.insert(Utf8::ByteOffset(_text, static_cast<size_t>(_caret)), clean);
  _caret += static_cast<int>(Utf8::Length(clean));
  Changed(true);
  return true;
}

void InputField::Backspace() {
  if (_readOnly || _caret <= 0) return;
  // The caret counts code points but erase needs bytes. In "aé" with the caret at 2, from is 1 and
  // to is 3, so both bytes of "é" go.
  size_t from = Utf8::ByteOffset(_text, static_cast<size_t>(_caret - 1));
  size_t to = Utf8::ByteOffset(_text, static_cast<size_t>(_caret));
  _text.erase(from, to - from);
  --_caret;
  Changed(true);
}

void InputField::DeleteForward() {
  if (_readOnly || static_cast<size_t>(_caret) >= Utf8::Length(_text)) return;
  size_t from = Utf8::ByteOffset(_text, static_cast<size_t>(_caret));
  size_t to = Utf8::ByteOffset(_text, static_cast<size_t>(_caret + 1));
  _text.erase(from, to - from);
  // The caret keeps its index, since only text after it was removed.
  Changed(true);
}

void InputField::MoveCaret(int codePoints) {
  SetCaretPosition(_caret + codePoints);
}

void InputField::SetCaretPosition(int index) {
  // Out-of-range positions are clamped, so moving left at the start or right at the end leaves the
  // caret in place.
  _caret = std::clamp(index, 0, static_cast<int>(Utf8::Length(_text)));
  _blinkStart = Time::unscaledTime();
  UpdateLabel();
}

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled()) return;
  if (EventSystem* es = EventSystem::current())
    if (es->currentSelectedGameObject() != gameObject()) es->SetSelectedGameObject(gameObject());
  _focused = true;
  _activatedFrame = Time::frameCount();
  // A key held since before the activation doesn't repeat until it is pressed again.
  _repeatKey = nullptr;
  _blinkStart = Time::unscaledTime();
  UpdateLabel();
}

void InputField::DeactivateInputField() {
  if (!_focused) return;
  // Cleared before the listeners run, so a listener that disables or deactivates the field doesn't
  // end the edit a second time.
  _focused = false;
  UpdateLabel();
  editEnded.Invoke(_text);
  onEndEdit.Invoke();
}

void InputField::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  ActivateInputField();
  // Comes after activation so that the label is refreshed with the caret at the pressed position.
  if (Text* t = textComponent()) SetCaretPosition(t->CaretIndexAt(e.position));
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  DeactivateInputField();
}

// True on the press and then at intervals while the key is held: pressed at 10.0 s, it repeats
// from 10.5 s, and a call at 10.52 s sets the next for 10.57 s. There is one repeat slot, so a
// newly pressed key stops the repeat of an older one. The pointer is kept, so `key` must outlive
// the call, as the literals in Update do.
bool InputField::KeyRepeats(const char* key, float now) {
  if (Input::GetKeyDown(key)) {
    _repeatKey = key;
    _repeatAt = now + REPEAT_DELAY_SEC;
    return true;
  }
  if (_repeatKey && std::strcmp(_repeatKey, key) == 0 && Input::GetKey(key) && now >= _repeatAt) {
    _repeatAt = now + REPEAT_INTERVAL_SEC;
    return true;
  }
  return false;
}

void InputField::Update() {
  if (!_focused) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  float now = Time::unscaledTime();
  // Typed text goes in before the finishing keys are tested, so text arriving in the same frame as
  // Enter is part of what editEnded reports.
  const std::string& typed = Input::inputString();
  if (!typed.empty() && !Insert(typed))
    Log::Warning("ui", "typed text that is not valid UTF-8 was refused");
  // The Enter that started typing (through the focus) must not end it at once.
  bool justStarted = _activatedFrame == Time::frameCount();
  if (!justStarted && (Input::GetKeyDown("Return") || Input::GetKeyDown("Keypad Enter") ||
                       Input::GetKeyDown("Escape"))) {
    DeactivateInputField();
    return;
  }
  if (KeyRepeats("Backspace", now)) Backspace();
  if (KeyRepeats("Delete", now)) DeleteForward();
  if (KeyRepeats("Left", now)) MoveCaret(-1);
  if (KeyRepeats("Right", now)) MoveCaret(1);
  if (Input::GetKeyDown("Home")) SetCaretPosition(0);
  if (Input::GetKeyDown("End")) SetCaretPosition(static_cast<int>(Utf8::Length(_text)));
  // Runs even without an edit, because the blink depends on the time.
  UpdateLabel();
}

void InputField::UpdateLabel() {
  if (Text* t = textComponent()) {
    t->SetText(_text);
    if (_focused) {
      bool visible = true;
      if (_caretBlinkRate > 0) {
        // The caret shows for the first half of each period: a rate of 0.5 gives 2 s, one on and
        // one off. The off half uses zero alpha and keeps the caret's index.
        float period = 1.0f / _caretBlinkRate;
        visible = std::fmod(Time::unscaledTime() - _blinkStart, period) < period * 0.5f;
      }
      Color c = _caretColor;
      if (!visible) c.a = 0;
      t->SetCaret(_caret, c, _caretWidth);
    } else {
      t->SetCaret(-1, _caretColor, _caretWidth);
    }
  }
  if (Graphic* p = placeholder()) p->SetEnabled(_text.empty());
}

}  // namespace engine
