#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/UIAction.h"

namespace engine {
class Text;
}

namespace game {

/// Watches a text element and runs `onChange` whenever what it says changes (the score pops
/// on every point, whoever wrote it). What the text says when the watch starts is no change.
/// `whileNotEmpty`, when set, is shown exactly while the text says something (a backing).
class UITextWatch : public engine::Component {
  QT_COMPONENT(UITextWatch, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void LateUpdate() override;

  engine::UIAction onChange;
  engine::Handle<engine::GameObject> whileNotEmpty;
  void SetText(engine::Text* text);

 private:
  engine::Handle<engine::Text> _text;
  std::string _seen;
};

}  // namespace game
