#pragma once

#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Graphic;

/// Turns the frame's mouse and touches into UI pointer events (see IPointerHandler,
/// IDragHandler, IScrollHandler). The first enabled EventSystem of the loaded scenes does the
/// work in its frame step, on unscaled input, so menus answer while the game is paused. A root
/// Canvas adds one to its object when the scenes have none.
///
/// Pointers: where a mouse is present it is pointer -1 (hovering, pressed by its left button)
/// and stands for touch 0 while its button, which produces that touch, is down; other touches,
/// and touch 0 with the mouse's button up, are pointers by finger id. A mouse keeps hovering
/// after its release; a finger leaves what it touched when it lifts.
class EventSystem : public Component {
  QT_COMPONENT(EventSystem, Component)

 public:
  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  /// The EventSystem that processes input, or null.
  static EventSystem* current();

  /// Sends this frame's pointer events now (the frame step calls it).
  void Process();

  /// The topmost raycast target under a screen point over all canvases; brings the canvases
  /// up to date first.
  static Graphic* RaycastAll(Vector2 screen);

  GameObject* currentSelectedGameObject() const { return _selected.Get(); }
  /// Deselects the old object (Selectable::OnDeselect) and selects the new one (OnSelect).
  void SetSelectedGameObject(GameObject* go);

  /// Whether the pointer was over a raycast target at the last processing.
  bool IsPointerOverGameObject(int pointerId = PointerEventData::MOUSE_POINTER_ID) const;

  /// Pixels a held pointer must move before a drag starts.
  float dragThreshold() const { return _dragThreshold; }
  void SetDragThreshold(float px) { _dragThreshold = px; }

 private:
  struct PointerState {
    PointerEventData data;
    bool isTouch = false;
    bool down = false;
    bool eligibleForClick = false;
    bool dragThresholdOff = false;
    bool seen = false;
    std::vector<Handle<GameObject>> hovered;  ///< hit first, then its ancestors
    Handle<GameObject> press, drag, hit;
  };
  struct RawPointer {
    int id;
    Vector2 position;
    bool pressed;
    bool isTouch;
  };

  void ProcessPointer(PointerState& s, const RawPointer& raw);
  void UpdateHover(PointerState& s, GameObject* hit);
  void Press(PointerState& s, GameObject* hit);
  void Release(PointerState& s, GameObject* hit);
  void Drag(PointerState& s);

  std::map<int, PointerState> _pointers;
  Handle<GameObject> _selected;
  float _dragThreshold = 10.0f;
};

}  // namespace engine
