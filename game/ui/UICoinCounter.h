#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UIAction.h"

namespace engine {
class Text;
}

namespace game {

/// Watches the profile's coins and answers every change: it writes the count into its text
/// (when it has one; the title menu's count comes through its UI signal instead) and runs
/// `onGain` when coins were added (a pulse of the counter) or `onSpend` when they went down.
class UICoinCounter : public engine::Component {
  QT_COMPONENT(UICoinCounter, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void Update() override;

  engine::UIAction onGain;
  engine::UIAction onSpend;

 private:
  /// The coins of the live profile, or -1 without one.
  static int Coins();
  void Show(int coins);

  engine::Handle<engine::Text> _text;
  int _shown = -1;
};

}  // namespace game
