#pragma once

#include "engine/core/Component.h"

namespace engine {

class Graphic;

/// The visible focus: a ring (this element's graphic, usually a sliced outline) laid over the
/// element that has the keyboard / gamepad focus, shown while the focus is being moved with
/// keys or a pad and hidden when the pointer takes over. It breathes gently and springs in when
/// the focus moves. Put it on its own canvas above every menu, so it is drawn over them all.
class FocusHighlight : public Component {
  QT_COMPONENT(FocusHighlight, Component)

 public:
  void Reflect(FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;

  /// The element the ring surrounds now, or null while it is hidden.
  GameObject* target() const { return _shownOn.Get(); }

 private:
  float _paddingUnits = 8.0f;  ///< ring distance outside the element, canvas units
  float _springUnits = 10.0f;  ///< extra distance right after the focus moved
  float _springSec = 0.18f;
  float _breathHz = 1.1f;
  float _breathAlpha = 0.3f;  ///< how far the alpha dips while breathing
  Handle<Graphic> _graphic;
  Handle<GameObject> _shownOn;
  float _movedAtSec = -1.0f;
  float _baseAlpha = 1.0f;
};

}  // namespace engine
