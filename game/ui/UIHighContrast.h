#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Graphic;
}

namespace game {

/// Gives a UI graphic a second colour for the high-contrast setting (a panel behind the
/// numbers turns solid), and its authored colour back when the setting is off.
class UIHighContrast : public engine::Component {
  QT_COMPONENT(UIHighContrast, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

 private:
  engine::Color _highContrastColor{0, 0, 0, 0.9f};
  engine::Color _authored;
  engine::Handle<engine::Graphic> _graphic;
  int _applied = -1;
};

}  // namespace game
