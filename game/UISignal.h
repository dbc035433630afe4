#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UIAction.h"
#include "game/Enums.h"

namespace engine {
class Text;
}

namespace game {

/// The one seam from game logic to the screen: game code raises a SandboxEvent or hands over a
/// SandboxValue's text, and the bindings authored on this component turn that into UI actions
/// or a label's text. Only the first binding for an event or value is ever used.
class UISignal : public engine::Component {
  QT_COMPONENT(UISignal, engine::Component)

 public:
  struct Event {
    SandboxEvent sandboxEvent = SandboxEvent::GameOver;
    engine::UIAction uiAction;
    void Reflect(engine::FieldVisitor& v);
  };

  struct Value {
    SandboxValue sandboxValue = SandboxValue::Score;
    /// Composite format with the placeholder {0} (braces doubled for literal ones); empty
    /// shows the value unchanged.
    std::string stringFormat;
    engine::Handle<engine::Text> text;
    void Reflect(engine::FieldVisitor& v);
  };

  void Reflect(engine::FieldVisitor& v) override;

  /// Runs the UI actions of the first binding for the event, if any.
  void Invoke(SandboxEvent sandboxEvent);
  /// Shows `value` (already formatted by the caller) in the first binding's text element,
  /// wrapped in its format.
  void Output(SandboxValue sandboxValue, const std::string& value);

  /// Composite formatting with one argument: every {0} (optionally {0,alignment} or {0:format};
  /// a format has no effect on text) becomes `arg0`, {{ and }} become single braces. False
  /// (and `out` unspecified) when the format is not valid for one argument.
  static bool FormatComposite(const std::string& format, const std::string& arg0, std::string& out);

  std::vector<Event>& events() { return _events; }
  std::vector<Value>& values() { return _values; }

 private:
  std::vector<Event> _events;
  std::vector<Value> _values;
};

}  // namespace game
