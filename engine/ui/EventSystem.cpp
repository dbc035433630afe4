#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerHandler.h"
#include "engine/ui/IScrollHandler.h"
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
  if (current() == this) Process();
}

Graphic* EventSystem::RaycastAll(Vector2 screen) {
  Canvas::ForceUpdateCanvases();
  std::vector<Canvas*> canvases = Canvas::ActiveRootCanvases();
  for (size_t i = canvases.size(); i-- > 0;)
    if (Graphic* g = canvases[i]->Raycast(screen)) return g;
  return nullptr;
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
  std::vector<RawPointer> raw;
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
