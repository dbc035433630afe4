#pragma once

#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/input/Input.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Graphic;

/// Turns the frame's mouse and touches into UI pointer events (see IPointerHandler,
/// IDragHandler, IScrollHandler). The first enabled EventSystem of the loaded scenes does the
/// work in its frame step, on unscaled input, so menus answer while the game is paused. A root
/// Canvas adds one to its object when the scenes have none.
///
/// Keyboard and gamepads move the focus (the selected object) inside the FocusScope shown last:
/// arrows, the "Horizontal" / "Vertical" axes, any pad's d-pad or left stick step it (repeating
/// while held), Enter, "Submit" or A confirm (Selectable::OnSubmit), Escape, "Cancel", B or Back
/// run the scope's back action. While a text field is being typed into, it keeps the keys.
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

  /// True while the keyboard or a gamepad moved the focus last (a focus ring shows it); pointer
  /// movement and presses make it false.
  bool navigationActive() const { return _navigationActive; }
  void SetNavigationActive(bool on) { _navigationActive = on; }
  /// While blocked, keyboard and gamepads leave the UI alone (a control capturing a key).
  void SetNavigationBlocked(bool blocked) { _navigationBlocked = blocked; }
  bool navigationBlocked() const { return _navigationBlocked; }
  /// A back press (Escape, "Cancel", a pad's B or Back) went down in this frame.
  bool BackPressedThisFrame() const;
  /// ... and the UI used it: a screen's back action ran, a text field was being typed into, or
  /// navigation was blocked.
  bool BackUsedThisFrame() const;

  /// A held direction steps again after this delay, then at this interval (unscaled seconds).
  static constexpr float REPEAT_DELAY_SEC = 0.4f;
  static constexpr float REPEAT_INTERVAL_SEC = 0.11f;
  /// How far a stick must lean to step the focus.
  static constexpr float STICK_THRESHOLD = 0.5f;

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
  /// Keyboard and gamepad focus; runs after the pointer events of the frame.
  void Navigate();
  /// Gives the focus to what the scope remembers, else its first navigable element.
  void FocusDefault(class FocusScope* scope);

  std::map<int, PointerState> _pointers;
  Handle<GameObject> _selected;
  float _dragThreshold = 10.0f;

  bool _navigationActive = false;
  bool _navigationBlocked = false;
  int _heldDirection = -1;      ///< Selectable::MoveDirection held, or -1
  Vector2 _keyDirection{0, 0};  ///< the keys' part of it, as of these versions of the input
  uint64_t _keysSeen = 0, _settingsSeen = 0;
  float _repeatAtSec = 0.0f;
  GamePadState _previousPads[4];
  uint64_t _backPressedFrame = ~0ull;
  uint64_t _backUsedFrame = ~0ull;
  Handle<Component> _lastTop;
  std::vector<RawPointer> _rawScratch;
};

}  // namespace engine
