#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/UIAction.h"

namespace engine {
class Text;
}

namespace game {

/// Says why a locked level does not start when its button is tapped: it writes which level
/// opens it into `_text`, shows `_notice` (which pops in and goes by its own animation) and
/// runs `onSay` (a sound).
class UILockedLevelNotice : public engine::Component {
  QT_COMPONENT(UILockedLevelNotice, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  /// The notice for a tap on locked level `level`.
  void Say(int level);
  /// "Level 7 is locked: finish level 3 first" for level 7 with level 3 the one open.
  static std::string Message(int level, int reached);

  engine::UIAction onSay;

 private:
  engine::Handle<engine::GameObject> _notice;
  engine::Handle<engine::Text> _text;
  engine::Connection _clicks;
};

}  // namespace game
