#pragma once

#include "engine/core/Component.h"

namespace engine {
class Image;
class SpriteRenderer;
}  // namespace engine

namespace game {

/// Shows the costume a biped design wears: on a UI image, on a sprite renderer, or both, on
/// the same object. Follows the design as the designer changes it.
class UIDesignPreview : public engine::Component {
  QT_COMPONENT(UIDesignPreview, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void Update() override;

 private:
  void Refresh(bool force);

  int _designIndex = 0;  ///< which design of the profile
  int _shownSprite = -1;
};

}  // namespace game
