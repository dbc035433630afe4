/*
 * Routes game events and values to the bindings authored on the component. Invoke and Output each
 * scan their list in order and stop at the first match, so a later duplicate has no effect. Output
 * passes its text through FormatComposite when the binding has a format, and falls back to the
 * bare value if that format is rejected.
 */
#include "game/UISignal.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

namespace game {

QT_DEFINE_COMPONENT(UISignal)

void UISignal::Event::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(sandboxEvent);
  QT_FIELD(uiAction);
}

void UISignal::Value::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(sandboxValue);
  QT_FIELD(stringFormat);
  QT_FIELD(text);
}

void UISignal::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_events);
  QT_FIELD(_values);
}

void UISignal::Invoke(SandboxEvent sandboxEvent) {
  for (const Event& e : _events)
    if (e.sandboxEvent == sandboxEvent) {
      e.uiAction.Invoke();
      return;
    }
}

void UISignal::Output(SandboxValue sandboxValue, const std::string& value) {
  for (const Value& entry : _values) {
    if (entry.sandboxValue != sandboxValue) continue;
    engine::Text* text = entry.text.Get();
    // The first match settles the call: with no text element set, nothing is shown and later
    // bindings are not tried.
    if (!text) return;
    if (entry.stringFormat.empty()) {
      text->SetText(value);
      return;
    }
    std::string formatted;
    if (FormatComposite(entry.stringFormat, value, formatted)) {
      text->SetText(std::move(formatted));
    } else {
      // Authored data: report it and still show the number rather than stop the
      // caller.
      engine::Log::Error("ui", gameObject()->Path() + ": UISignal: invalid format \"" +
                                   entry.stringFormat + "\"; value shown unformatted");
      text->SetText(value);
    }
    return;
  }
}

namespace {
// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so an accented letter of two
// bytes takes one column of padding.
size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

bool UISignal::FormatComposite(const std::string& f, const std::string& arg0, std::string& out) {
  // Cleared before either input is read, so `out` must not be the same string as the format or the
  // argument.
  out.clear();
  const size_t n = f.size();
  size_t i = 0;
  while (i < n) {
    char c = f[i];
    if (c == '}') {
      if (i + 1 < n && f[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      return false;
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && f[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    size_t j = i + 1;
    auto digit = [&](size_t k) { return k < n && std::isdigit(static_cast<unsigned char>(f[k])); };
    auto spaces = [&] {
      while (j < n && f[j] == ' ') ++j;
    };
    if (!digit(j)) return false;
    long index = 0;
    while (digit(j)) {
      index = index * 10 + (f[j] - '0');
      // Stopping at a million keeps the running number far from overflow, however many digits the
      // format holds.
      if (index > 1000000) return false;
      ++j;
    }
    spaces();
    long alignment = 0;
    if (j < n && f[j] == ',') {
      ++j;
      spaces();
      bool negative = j < n && f[j] == '-';
      if (negative) ++j;
      if (!digit(j)) return false;
      while (digit(j)) {
        alignment = alignment * 10 + (f[j] - '0');
        if (alignment > 1000000) return false;
        ++j;
      }
      if (negative) alignment = -alignment;
      spaces();
    }
    if (j < n && f[j] == ':') {
      // A format specifier means nothing for a text argument; skip it.
      ++j;
      while (j < n && f[j] != '}') {
        if (f[j] == '{') return false;
        ++j;
      }
    }
    if (j >= n || f[j] != '}') return false;
    if (index != 0) return false;  // there is only one argument
    // A positive alignment pads on the left and a negative one on the right: for "42", {0,5} gives
    // three spaces then 42, and {0,-5} gives 42 then three spaces. Text already as wide as the
    // field is never cut.
    size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
    size_t len = CodePoints(arg0);
    std::string pad = width > len ? std::string(width - len, ' ') : std::string();
    out += alignment > 0 ? pad + arg0 : arg0 + pad;
    i = j + 1;
  }
  return true;
}

}  // namespace game
