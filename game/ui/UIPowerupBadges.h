#pragma once

#include "engine/core/Component.h"

namespace engine {
class Text;
}

namespace game {

/// The heads-up display's badges of the power-ups the ninja carries: Nitro (speed) and
/// Normous (size), each shown while it lasts with the seconds it has lasted. Neither runs out
/// by itself; a Normal pick-up ends both.
class UIPowerupBadges : public engine::Component {
  QT_COMPONENT(UIPowerupBadges, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;

  bool nitroShown() const { return _nitroSince >= 0; }
  bool normousShown() const { return _normousSince >= 0; }

 private:
  static void Track(bool on, float& since, engine::GameObject* badge, engine::Text* time);

  engine::Handle<engine::GameObject> _nitro;
  engine::Handle<engine::Text> _nitroTime;
  engine::Handle<engine::GameObject> _normous;
  engine::Handle<engine::Text> _normousTime;
  float _nitroSince = -1;  ///< game time it was first seen, or -1
  float _normousSince = -1;
};

}  // namespace game
