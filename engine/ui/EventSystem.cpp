#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Lifecycle.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerHandler.h"
#include "engine/ui/IScrollHandler.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

QT_DEFINE_COMPONENT(EventSystem)

namespace {

std::vector<ObjectId>& Enabled() {
  static std::vector<ObjectId> list;
  return list;
}

/// Calls `fn` on every active and enabled component of `go` implementing I. Components are
/// collected first, so handlers may add or destroy components.
template <class I, class F>
void Execute(GameObject* go, F&& fn) {
  if (!go) return;
  std::vector<ObjectId> ids;
  for (const auto& c : go->components())
    if (dynamic_cast<I*>(c.get())) ids.push_back(c->GetInstanceID());
  for (ObjectId id : ids) {
    auto* c = static_cast<Component*>(Object::Resolve(id));
    if (c && c->isActiveAndEnabled()) fn(dynamic_cast<I*>(c));
  }
}

template <class I>
bool Handles(GameObject* go) {
  for (const auto& c : go->components())
    if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

/// The hit object or its nearest ancestor with an I handler.
template <class I>
GameObject* FirstWith(GameObject* hit) {
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    if (Handles<I>(t->gameObject())) return t->gameObject();
  return nullptr;
}

Selectable* SelectableAbove(GameObject* hit) {
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    if (auto* s = t->gameObject()->GetComponent<Selectable>())
      if (s->isActiveAndEnabled()) return s;
  return nullptr;
}

}  // namespace

void EventSystem::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("dragThreshold", _dragThreshold);
}

void EventSystem::OnEnable() {
  auto& list = Enabled();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](ObjectId id) { return Object::Resolve(id) == nullptr; }),
             list.end());
  list.push_back(GetInstanceID());
}

void EventSystem::OnDisable() {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), GetInstanceID()), list.end());
  _pointers.clear();
}

EventSystem* EventSystem::current() {
  for (ObjectId id : Enabled()) {
    auto* e = static_cast<EventSystem*>(Object::Resolve(id));
    if (e && e->isActiveAndEnabled()) return e;
  }
  return nullptr;
}

void EventSystem::Update() {
  if (current() != this) return;
  Process();
  Navigate();
}

namespace {
// The last pointer raycast, asked again every frame under a still mouse. Its answer depends
// only on the point, the canvases' graphics and rectangles as their layouts left them, which
// graphics are active and enabled, and their raycastTarget: each of those moves a counter in
// the key, so a kept answer is the one a new raycast would give.
struct KeptRaycast {
  bool kept = false;
  Vector2 screen;
  uint64_t hierarchy = 0, layout = 0, items = 0, targets = 0;
  Handle<Graphic> hit;
  bool none = false;
};
KeptRaycast g_keptRaycast;
}  // namespace

Graphic* EventSystem::RaycastAll(Vector2 screen) {
  Canvas::ForceUpdateCanvases();
  KeptRaycast& k = g_keptRaycast;
  const uint64_t hierarchy = Lifecycle::hierarchyVersion(), layout = RectTransform::layoutVersion(),
                 items = Canvas::itemsVersion(), targets = Graphic::raycastTargetsVersion();
  if (k.kept && k.screen == screen && k.hierarchy == hierarchy && k.layout == layout &&
      k.items == items && k.targets == targets) {
    if (k.none) return nullptr;
    if (Graphic* g = k.hit.Get()) return g;
  }
  Graphic* found = nullptr;
  const std::vector<Canvas*>& canvases = Canvas::ActiveRootCanvases();
  for (size_t i = canvases.size(); i-- > 0 && !found;) found = canvases[i]->Raycast(screen);
  k = {true, screen, hierarchy, layout, items, targets, Handle<Graphic>(found), found == nullptr};
  return found;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  GameObject* old = _selected.Get();
  if (old == go) return;
  _selected = go;
  if (old)
    if (auto* s = old->GetComponent<Selectable>()) s->OnDeselect();
  if (go && _selected.Get() == go)
    if (auto* s = go->GetComponent<Selectable>()) s->OnSelect();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = _pointers.find(pointerId);
  return it != _pointers.end() && it->second.hit;
}

void EventSystem::Process() {
  // The list's storage is kept between frames (taken here, so a nested pass starts empty).
  std::vector<RawPointer> raw = std::move(_rawScratch);
  raw.clear();
  const std::vector<Touch>& touches = Input::touches();
  auto held = [](const Touch& t) {
    return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
  };
  bool mouse = Input::mousePresent();
  if (mouse)
    raw.push_back({PointerEventData::MOUSE_POINTER_ID, Input::mousePosition(),
                   Input::GetMouseButton(0), false});
  // Touch 0 is the one the mouse's left button makes only while that button is down (or just
  // went up); with the button up it is a finger, which stops hovering when it lifts. A finger
  // already held stays a finger until it lifts.
  auto fingerZero = _pointers.find(0);
  bool fingerZeroHeld = fingerZero != _pointers.end() && fingerZero->second.down;
  bool mouseMakesTouchZero =
      mouse && !fingerZeroHeld && (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0));
  for (const Touch& t : touches) {
    if (mouseMakesTouchZero && t.fingerId == 0) continue;  // the mouse pointer stands for it
    raw.push_back({t.fingerId, t.position, held(t), true});
  }

  // Any use of the pointer hands the focus back to it.
  bool pointerUsed = Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1);
  for (const Touch& t : touches) pointerUsed = pointerUsed || t.phase == TouchPhase::Began;
  if (mouse) {
    auto it = _pointers.find(PointerEventData::MOUSE_POINTER_ID);
    if (it != _pointers.end() && !(it->second.data.position == Input::mousePosition()))
      pointerUsed = true;
  }
  if (pointerUsed) _navigationActive = false;

  for (auto& [id, s] : _pointers) s.seen = false;
  for (const RawPointer& r : raw) {
    bool fresh = _pointers.find(r.id) == _pointers.end();
    PointerState& s = _pointers[r.id];
    if (fresh) {
      s.data.pointerId = r.id;
      s.data.position = r.position;
    }
    s.isTouch = r.isTouch;
    s.seen = true;
    if (fresh && r.isTouch && !r.pressed) {
      // A tap that began and ended within one frame.
      ProcessPointer(s, {r.id, r.position, true, true});
    }
    ProcessPointer(s, r);
  }
  // A touch that vanished without an end phase is released where it was last seen; a mouse
  // that went away stops hovering.
  for (auto it = _pointers.begin(); it != _pointers.end();) {
    PointerState& s = it->second;
    if (!s.seen) {
      s.isTouch = true;
      ProcessPointer(s, {it->first, s.data.position, false, true});
      it = _pointers.erase(it);
    } else if (s.isTouch && !s.down) {
      it = _pointers.erase(it);
    } else {
      ++it;
    }
  }

  Vector2 wheel = Input::mouseScrollDelta();
  if (wheel.x != 0.0f || wheel.y != 0.0f) {
    Vector2 at = Input::mousePosition();
    Graphic* g = RaycastAll(at);
    if (GameObject* target = FirstWith<IScrollHandler>(g ? g->gameObject() : nullptr)) {
      PointerEventData e;
      e.position = at;
      e.scrollDelta = wheel;
      e.pointerEnter = g->gameObject();
      Execute<IScrollHandler>(target, [&](IScrollHandler* h) { h->OnScroll(e); });
    }
  }
  _rawScratch = std::move(raw);
}

void EventSystem::ProcessPointer(PointerState& s, const RawPointer& raw) {
  s.data.delta = raw.position - s.data.position;
  s.data.position = raw.position;
  Graphic* g = RaycastAll(raw.position);
  // Handlers may destroy objects at once, so the hit is held weakly between events.
  Handle<GameObject> hit(g ? g->gameObject() : nullptr);
  s.hit = hit;
  s.data.pointerCurrentRaycast = hit.Get();
  bool pressedNow = raw.pressed && !s.down;
  bool releasedNow = !raw.pressed && s.down;

  if (pressedNow) {
    UpdateHover(s, hit.Get());
    Press(s, hit.Get());
  } else if (s.down) {
    UpdateHover(s, hit.Get());
    Drag(s);
  }
  if (releasedNow) {
    Release(s, hit.Get());
    // A finger that lifts is gone from the screen.
    UpdateHover(s, s.isTouch ? nullptr : hit.Get());
  } else if (!raw.pressed && !s.isTouch) {
    UpdateHover(s, hit.Get());
  }
}

void EventSystem::UpdateHover(PointerState& s, GameObject* hit) {
  if (!s.hovered.empty() && s.hovered.front().Get() == hit && hit) return;
  std::vector<Handle<GameObject>> chain;
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    chain.emplace_back(t->gameObject());
  auto contains = [](const std::vector<Handle<GameObject>>& list, const Handle<GameObject>& h) {
    return std::find(list.begin(), list.end(), h) != list.end();
  };
  std::vector<Handle<GameObject>> old = std::move(s.hovered);
  s.hovered = chain;
  s.data.pointerEnter = hit;
  for (const Handle<GameObject>& h : old)
    if (!contains(chain, h))
      Execute<IPointerHandler>(h.Get(), [&](IPointerHandler* p) { p->OnPointerExit(s.data); });
  for (const Handle<GameObject>& h : chain)
    if (!contains(old, h))
      Execute<IPointerHandler>(h.Get(), [&](IPointerHandler* p) { p->OnPointerEnter(s.data); });
}

void EventSystem::Press(PointerState& s, GameObject* hit) {
  s.down = true;
  s.eligibleForClick = true;
  s.data.pressed = true;
  s.data.dragging = false;
  s.data.pressPosition = s.data.position;
  s.data.delta = {};

  Handle<GameObject> hitHandle(hit);
  Selectable* sel = SelectableAbove(hit);
  SetSelectedGameObject(sel ? sel->gameObject() : nullptr);
  hit = hitHandle.Get();

  GameObject* press = FirstWith<IPointerHandler>(hit);
  GameObject* drag = FirstWith<IDragHandler>(hit);
  s.press = press;
  s.drag = drag;
  s.data.pointerPress = press;
  s.data.pointerDrag = drag;
  s.dragThresholdOff = false;
  if (drag)
    Execute<IDragHandler>(drag, [&](IDragHandler* d) {
      if (!d->useDragThreshold()) s.dragThresholdOff = true;
    });
  Execute<IPointerHandler>(press, [&](IPointerHandler* p) { p->OnPointerDown(s.data); });
}

void EventSystem::Drag(PointerState& s) {
  GameObject* drag = s.drag.Get();
  if (!drag) return;
  if (!s.data.dragging) {
    float moved = (s.data.position - s.data.pressPosition).Magnitude();
    bool start = s.dragThresholdOff ? (s.data.delta.x != 0.0f || s.data.delta.y != 0.0f)
                                    : moved >= _dragThreshold * Screen::dpiScale();
    if (!start) return;
    GameObject* press = s.press.Get();
    if (press && press != drag) {
      // The press turned into a drag of something else: the pressed element lets go.
      s.data.pointerPress = press;
      Execute<IPointerHandler>(press, [&](IPointerHandler* p) { p->OnPointerUp(s.data); });
      s.eligibleForClick = false;
      s.press.Reset();
      s.data.pointerPress = nullptr;
    }
    s.data.dragging = true;
    Execute<IDragHandler>(s.drag.Get(), [&](IDragHandler* d) { d->OnBeginDrag(s.data); });
  }
  if (s.data.delta.x != 0.0f || s.data.delta.y != 0.0f)
    Execute<IDragHandler>(s.drag.Get(), [&](IDragHandler* d) { d->OnDrag(s.data); });
}

void EventSystem::Release(PointerState& s, GameObject* hitObject) {
  Handle<GameObject> hit(hitObject);
  Handle<GameObject> press = s.press;
  s.data.pressed = false;
  s.data.pointerPress = press.Get();
  Execute<IPointerHandler>(press.Get(), [&](IPointerHandler* p) { p->OnPointerUp(s.data); });
  GameObject* clickTarget = FirstWith<IPointerHandler>(hit.Get());
  if (press && s.eligibleForClick && clickTarget == press.Get())
    Execute<IPointerHandler>(press.Get(), [&](IPointerHandler* p) { p->OnPointerClick(s.data); });
  if (s.data.dragging)
    Execute<IDragHandler>(s.drag.Get(), [&](IDragHandler* d) { d->OnEndDrag(s.data); });
  s.down = false;
  s.eligibleForClick = false;
  s.data.dragging = false;
  s.data.pointerPress = nullptr;
  s.data.pointerDrag = nullptr;
  s.press.Reset();
  s.drag.Reset();
}

}  // namespace engine

namespace engine {

namespace {

using Move = Selectable::MoveDirection;

/// The direction the keys and the virtual axes hold now.
Vector2 KeyDirection() {
  float x = Input::GetAxis("Horizontal"), y = Input::GetAxis("Vertical");
  if (Input::GetKey("Left")) x -= 1;
  if (Input::GetKey("Right")) x += 1;
  if (Input::GetKey("Up")) y += 1;
  if (Input::GetKey("Down")) y -= 1;
  return {x, y};
}

/// The direction held on keys, axes, d-pads and sticks now (`keys`: KeyDirection), or -1.
/// Vertical wins a tie, as menus are mostly columns.
int HeldDirection(Vector2 keys) {
  float x = keys.x, y = keys.y;
  for (int i = 0; i < 4; ++i) {
    GamePadState p = Input::GetGamePad(i);
    if (!p.connected) continue;
    if (p.dpadLeft) x -= 1;
    if (p.dpadRight) x += 1;
    if (p.dpadUp) y += 1;
    if (p.dpadDown) y -= 1;
    if (std::fabs(p.leftStickAxis.x) >= EventSystem::STICK_THRESHOLD) x += p.leftStickAxis.x;
    if (std::fabs(p.leftStickAxis.y) >= EventSystem::STICK_THRESHOLD) y += p.leftStickAxis.y;
  }
  if (std::fabs(y) >= 0.5f && std::fabs(y) >= std::fabs(x))
    return static_cast<int>(y > 0 ? Move::Up : Move::Down);
  if (std::fabs(x) >= 0.5f) return static_cast<int>(x > 0 ? Move::Right : Move::Left);
  return -1;
}

bool TextFieldTyping() {
  EventSystem* es = EventSystem::current();
  GameObject* sel = es ? es->currentSelectedGameObject() : nullptr;
  auto* field = sel ? sel->GetComponent<InputField>() : nullptr;
  return field && field->isFocused();
}

Selectable* NavigableOn(GameObject* go) {
  auto* s = go ? go->GetComponent<Selectable>() : nullptr;
  return s && s->IsNavigable() ? s : nullptr;
}

}  // namespace

bool EventSystem::BackPressedThisFrame() const {
  return _backPressedFrame == Time::frameCount();
}

bool EventSystem::BackUsedThisFrame() const {
  return _backUsedFrame == Time::frameCount();
}

void EventSystem::FocusDefault(FocusScope* scope) {
  Selectable* pick = nullptr;
  if (GameObject* last = scope->lastSelected(); last && scope->Contains(last))
    pick = NavigableOn(last);
  if (!pick)
    pick = scope->firstSelected() && scope->firstSelected()->IsNavigable() ? scope->firstSelected()
                                                                           : nullptr;
  if (!pick) {
    std::vector<Selectable*> all;
    scope->gameObject()->GetComponentsInChildren<Selectable>(all);
    for (Selectable* s : all)
      if (s->IsNavigable()) {
        pick = s;
        break;
      }
  }
  SetSelectedGameObject(pick ? pick->gameObject() : nullptr);
}

void EventSystem::Navigate() {
  // Edges of the pads' buttons, against the state of the previous frame.
  bool padSubmit = false, padBack = false;
  for (int i = 0; i < 4; ++i) {
    GamePadState p = Input::GetGamePad(i);
    const GamePadState& was = _previousPads[i];
    padSubmit = padSubmit || (p.a && !was.a);
    padBack = padBack || (p.b && !was.b) || (p.back && !was.back);
    _previousPads[i] = p;
  }
  // No key went down or up since the last pass (most frames): none of them was pressed now.
  const bool keysStill = Input::keysVersion() == _keysSeen;
  bool submit = (!keysStill && (Input::GetKeyDown("Return") || Input::GetKeyDown("Keypad Enter") ||
                                Input::GetButtonDown("Submit"))) ||
                padSubmit;
  bool back =
      (!keysStill && (Input::GetKeyDown("Escape") || Input::GetButtonDown("Cancel"))) || padBack;
  uint64_t frame = Time::frameCount();
  if (back) _backPressedFrame = frame;
  // Reading keys by name every frame adds up; their direction only changes with them.
  const uint64_t keys = Input::keysVersion(), settings = Input::settingsRevision();
  const bool keysChanged = keys != _keysSeen;
  if (keysChanged || settings != _settingsSeen) {
    _keyDirection = KeyDirection();
    _keysSeen = keys;
    _settingsSeen = settings;
  }
  int held = HeldDirection(_keyDirection);
  float now = Time::unscaledTime();
  int step = -1;
  if (held != _heldDirection) {
    step = held;
    _repeatAtSec = now + REPEAT_DELAY_SEC;
  } else if (held >= 0 && now >= _repeatAtSec) {
    step = held;
    _repeatAtSec = now + REPEAT_INTERVAL_SEC;
  }
  _heldDirection = held;

  if (_navigationBlocked || TextFieldTyping()) {
    if (back) _backUsedFrame = frame;
    return;
  }
  auto* top = FocusScope::Top();
  if (!top) {
    // Playing with keys or a pad means the panel that comes next (pause, continue, level
    // complete) is answered with them too: it shows its focus from its first picture.
    if (keysChanged || held >= 0 || submit || back) _navigationActive = true;
    _lastTop.Reset();
    return;
  }
  GameObject* sel = _selected.Get();
  Selectable* current = top->Contains(sel) ? NavigableOn(sel) : nullptr;
  if (current) {
    top->SetLastSelected(sel);
  } else if (_lastTop.Get() != top || sel) {
    // A screen that just opened, or the focus left it (its element hid): start from its default.
    FocusDefault(top);
    current = NavigableOn(_selected.Get());
  }
  _lastTop = top;

  // Whoever steps, confirms or goes back with keys or a pad wants to see the focus.
  if (step >= 0 || submit || back) _navigationActive = true;
  if (!current && (step >= 0 || submit)) {
    FocusDefault(top);
    current = NavigableOn(_selected.Get());
    step = -1;
    submit = false;
  }
  if (step >= 0 && current && !current->OnMove(static_cast<Move>(step))) {
    std::vector<Selectable*> all;
    top->gameObject()->GetComponentsInChildren<Selectable>(all);
    if (Selectable* next = Selectable::FindInDirection(current, static_cast<Move>(step), all))
      SetSelectedGameObject(next->gameObject());
  }
  if (submit && current && now - top->openedAt() >= top->submitDelaySec())
    if (Selectable* s = NavigableOn(_selected.Get())) s->OnSubmit();
  if (back && top->onBack.persistentCount() + top->onBack.listenerCount() > 0) {
    _backUsedFrame = frame;
    top->onBack.Invoke();
  }
}

}  // namespace engine
