#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine {

QT_DEFINE_COMPONENT(Canvas)

namespace {

std::vector<ObjectId>& Enabled() {
  static std::vector<ObjectId> list;
  return list;
}

// The raycast asks for the root canvases at every frame; they change only with the hierarchy,
// a canvas enabled or disabled (its OnEnable may run after the hierarchy's change was counted)
// or a new sorting order.
struct RootCanvases {
  std::vector<Canvas*> list;
  uint64_t hierarchy = 0, canvases = 0;
  bool kept = false;
};
RootCanvases& KeptRoots() {
  static RootCanvases roots;
  return roots;
}
uint64_t g_canvasesVersion = 0;
uint64_t g_itemsVersion = 0;

Rect ScreenBox(const RectTransform::Affine& m, const Rect& r) {
  Vector2 c[4] = {m.Apply(r.min()), m.Apply(Vector2{r.xMin(), r.yMax()}), m.Apply(r.max()),
                  m.Apply(Vector2{r.xMax(), r.yMin()})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vector2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return Rect::MinMax(x0, y0, x1, y1);
}

}  // namespace

// Elements the canvas places must be able to hold a rectangle; say so when the file loads
// rather than drawing nothing later.
void Canvas::CheckRectTransforms(const std::string& file, const std::string& objectPath,
                                 Component& c) {
  const ComponentType& t = c.GetType();
  bool needsRect = t.IsA(Canvas::StaticType()) || t.IsA(Graphic::StaticType()) ||
                   t.IsA(RectMask2D::StaticType()) || t.IsA(ScrollRect::StaticType()) ||
                   t.IsA(Selectable::StaticType());
  if (needsRect && !RectTransform::Of(c.transform()))
    throw AssetError(file, objectPath + " (" + t.name + ")", "transform",
                     std::string("a ") + t.name + " needs \"transform\": \"RectTransform\"");
}

void Canvas::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("sortingOrder", _sortingOrder);
  QT_FIELD_AS("referenceResolution", _referenceResolution);
  QT_FIELD_AS("matchWidthOrHeight", _matchWidthOrHeight);
  QT_FIELD_AS("screenMatchMode", _screenMatchMode);
  if (v.IsLoading()) ++g_canvasesVersion;
}

void Canvas::OnEnable() {
  auto& list = Enabled();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](ObjectId id) { return Object::Resolve(id) == nullptr; }),
             list.end());
  list.push_back(GetInstanceID());
  ++g_canvasesVersion;
  // Sized to the screen from the start, so code may read rectangles before the first frame.
  if (isRootCanvas() && rectTransform()) UpdateLayout();
}

void Canvas::OnDisable() {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), GetInstanceID()), list.end());
  ++g_canvasesVersion;
}

void Canvas::SetSortingOrder(int order) {
  _sortingOrder = order;
  ++g_canvasesVersion;
}

void Canvas::Awake() {
  // A canvas without an event system could not be clicked; give the scene one. Made at
  // creation, its frame step runs before those of the elements below the canvas, so they see
  // the frame's pointer events in the same frame.
  if (!isRootCanvas()) return;
  if (scene() && scene()->FindObjectOfType<EventSystem>(true)) return;
  for (Scene* s : Lifecycle::LoadedScenes())
    if (s->FindObjectOfType<EventSystem>(true)) return;
  gameObject()->AddComponent<EventSystem>();
}

void Canvas::OnGUI() {
  if (!isRootCanvas()) return;
  UpdateLayout();
  Draw();
}

RectTransform* Canvas::rectTransform() const {
  return RectTransform::Of(transform());
}

bool Canvas::isRootCanvas() const {
  for (Transform* p = transform() ? transform()->parent() : nullptr; p; p = p->parent())
    if (p->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* top = const_cast<Canvas*>(this);
  for (Transform* p = transform() ? transform()->parent() : nullptr; p; p = p->parent())
    if (auto* c = p->gameObject()->GetComponent<Canvas>()) top = c;
  return top;
}

float Canvas::ScaleFactorFor(Vector2 screen, Vector2 reference, float match) {
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
  float w = std::log2(screen.x / reference.x), h = std::log2(screen.y / reference.y);
  return std::exp2(w + (h - w) * Mathf::Clamp01(match));
}

float Canvas::ScaleFactorFor(Vector2 screen, Vector2 reference, float match, ScreenMatchMode mode) {
  if (mode == ScreenMatchMode::Expand && reference.x > 0 && reference.y > 0 && screen.x > 0 &&
      screen.y > 0)
    return std::min(screen.x / reference.x, screen.y / reference.y);
  return ScaleFactorFor(screen, reference, match);
}

float Canvas::CurrentScaleFactor() const {
  Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  return ScaleFactorFor(screen, _referenceResolution, _matchWidthOrHeight, _screenMatchMode);
}

const std::vector<Canvas*>& Canvas::ActiveRootCanvases() {
  RootCanvases& kept = KeptRoots();
  if (kept.kept && kept.hierarchy == Lifecycle::hierarchyVersion() &&
      kept.canvases == g_canvasesVersion)
    return kept.list;
  std::vector<Canvas*>& out = kept.list;
  out.clear();
  for (ObjectId id : Enabled()) {
    auto* c = static_cast<Canvas*>(Object::Resolve(id));
    if (c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->_sortingOrder < b->_sortingOrder; });
  kept.hierarchy = Lifecycle::hierarchyVersion();
  kept.canvases = g_canvasesVersion;
  kept.kept = true;
  return out;
}

uint64_t Canvas::itemsVersion() {
  return g_itemsVersion + g_canvasesVersion;
}

void Canvas::ForceUpdateCanvases() {
  // The layouts run over the list as it is now, copied where it costs nothing (a handful of
  // canvases): the kept list is rebuilt if a layout changes what it holds.
  const std::vector<Canvas*>& roots = ActiveRootCanvases();
  constexpr size_t ON_STACK = 16;
  if (roots.size() > ON_STACK) {
    std::vector<Canvas*> copy = roots;
    for (Canvas* c : copy) c->UpdateLayout();
    return;
  }
  Canvas* copy[ON_STACK];
  const size_t n = roots.size();
  std::copy(roots.begin(), roots.end(), copy);
  for (size_t i = 0; i < n; ++i) copy[i]->UpdateLayout();
}

void Canvas::Walk(Transform* t, const Rect* parentRect, const RectTransform::Affine& parentWorld,
                  bool clipped, Rect clip, std::vector<DrawItem>& out, bool& plain,
                  const WalkNotes& notes) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  RectTransform::Affine world;
  const Rect* own = nullptr;
  RectTransform* rt = RectTransform::Of(t);
  if (rt) {
    rt->_walkedBy = notes.canvas;
    rt->_walkSerial = notes.serial;
    rt->_itemsBegin = notes.base + out.size();
    rt->_inClipped = clipped;
    rt->_inClip = clip;
    rt->UpdateCache(parentRect, parentWorld);
    world = rt->cachedWorld();
    own = &rt->cachedRect();
  } else {
    plain = true;
    world = parentWorld *
            RectTransform::Affine::FromTRS(t->localPosition(), t->localRotation(), t->localScale());
  }
  const auto& comps = go->components();
  if (own) {
    for (const auto& c : comps) {
      if (!c->GetType().IsA(RectMask2D::StaticType()) || !c->enabled()) continue;
      Rect r = ScreenBox(world, *own);
      clip = clipped ? Rect::Intersection(clip, r) : r;
      clipped = true;
    }
    for (const auto& c : comps) {
      if (!c->GetType().IsA(Graphic::StaticType()) || !c->enabled()) continue;
      auto* g = static_cast<Graphic*>(c.get());
      out.push_back({g, ScreenBox(world, *own), clipped, clip});
    }
  }
  for (size_t i = 0; i < t->childCount(); ++i)
    Walk(t->GetChild(i), own, world, clipped, clip, out, plain, notes);
  if (rt) rt->_itemsEnd = notes.base + out.size();
}

void Canvas::NoteElementChanged(RectTransform& element) {
  ++_elementsVersion;
  if (_manyChanged) return;
  ObjectId id = element.GetInstanceID();
  if (std::find(_changedElements.begin(), _changedElements.end(), id) != _changedElements.end())
    return;
  if (_changedElements.size() == MAX_CHANGED_BRANCHES)
    _manyChanged = true;
  else
    _changedElements.push_back(id);
}

bool Canvas::UpdateChangedBranches() {
  if (_manyChanged) return false;
  // Each branch is placed as the whole layout would place it: from its parent's rectangle and
  // pose and the clip above it, all left by the last layout and unchanged since.
  for (ObjectId id : _changedElements) {
    auto* rt = static_cast<RectTransform*>(Object::Resolve(id));
    if (!rt || rt->_walkedBy != GetInstanceID() || rt->_walkSerial != _walkSerial) return false;
    RectTransform* parent = rt->parentRectTransform();
    if (!parent || parent->_walkedBy != GetInstanceID() || parent->_walkSerial != _walkSerial ||
        !rt->gameObject()->activeInHierarchy())
      return false;
    std::vector<DrawItem> branch;
    bool plain = false;
    const size_t begin = rt->_itemsBegin, end = rt->_itemsEnd;
    Walk(rt, &parent->cachedRect(), parent->cachedWorld(), rt->_inClipped, rt->_inClip, branch,
         plain, {GetInstanceID(), _walkSerial, begin});
    if (plain || end < begin || end > _items.size() || branch.size() != end - begin) return false;
    for (size_t i = 0; i < branch.size(); ++i)
      if (branch[i].graphic != _items[begin + i].graphic) return false;
    std::copy(branch.begin(), branch.end(), _items.begin() + static_cast<ptrdiff_t>(begin));
  }
  return true;
}

void Canvas::Relayout() {
  RectTransform* rt = rectTransform();
  ++g_itemsVersion;
  const LayoutKey key = CurrentLayoutKey();
  // Only some of its own elements moved (the score's pop): their branches are laid out alone.
  LayoutKey moved = key;
  moved.own = _layoutKey.own;
  if (_layoutHolds && moved == _layoutKey && UpdateChangedBranches()) {
    _changedElements.clear();
    TakeLayoutKey();
    return;
  }
  _items.clear();
  if (!rt) {
    if (!_warnedNoRect)
      Log::Error("ui", "Canvas on " + gameObject()->Path() + " needs a RectTransform");
    _warnedNoRect = true;
    return;
  }
  if (isRootCanvas()) {
    Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    _scaleFactor =
        ScaleFactorFor(screen, _referenceResolution, _matchWidthOrHeight, _screenMatchMode);
    // The root element is the screen: centred, scaled to pixels, sized in canvas units.
    Vector2 centre = screen * 0.5f;
    rt->_pivot = {0.5f, 0.5f};
    rt->_anchorMin = rt->_anchorMax = {0.5f, 0.5f};
    rt->_sizeDelta = screen / _scaleFactor;
    rt->_anchoredPosition = centre;
    rt->WriteLayoutPosition(centre);
    Vector3 scale{_scaleFactor, _scaleFactor, 1};
    if (!(rt->localScale() == scale)) rt->SetLocalScale(scale);
    if (!(rt->localRotation() == Quaternion::identity()))
      rt->SetLocalRotation(Quaternion::identity());
  }
  Transform* parent = rt->parent();
  auto* parentRect = RectTransform::Of(parent);
  RectTransform::Affine parentWorld;
  Rect pr;
  if (parentRect) {
    parentWorld = parentRect->worldMatrix();
    pr = parentRect->rect();
  } else if (parent) {
    parentWorld = RectTransform::Affine::FromTRS(parent->position(), parent->rotation(),
                                                 parent->lossyScale());
  }
  bool plain = false;
  ++_walkSerial;
  Walk(rt, parentRect ? &pr : nullptr, parentWorld, false, Rect(), _items, plain,
       {GetInstanceID(), _walkSerial, 0});
  _changedElements.clear();
  _manyChanged = false;
  // Plain transforms inside the canvas move without telling: then the layout runs each frame.
  _layoutHolds = !plain && isRootCanvas();
  TakeLayoutKey();
}

void Canvas::TakeLayoutKey() {
  _layoutKey = CurrentLayoutKey();
  RectTransform* rt = rectTransform();
  _keyAbove = rt ? rt->parent() : nullptr;
}

bool Canvas::LayoutKeyHolds() const {
  // Asked twice a frame for every canvas (the pointer and the drawing step), so it skips the
  // component lookups of CurrentLayoutKey(). With the hierarchy unchanged since the key was
  // taken, this canvas has the same element and the same parent, so the kept parent stands.
  const LayoutKey& k = _layoutKey;
  return k.hierarchy == Lifecycle::hierarchyVersion() &&
         k.elements == RectTransform::layoutVersion() && k.own == _elementsVersion &&
         k.width == Screen::width() && k.height == Screen::height() &&
         k.reference == _referenceResolution && k.match == _matchWidthOrHeight &&
         k.above == (_keyAbove ? _keyAbove->version() : 0);
}

Canvas::LayoutKey Canvas::CurrentLayoutKey() const {
  RectTransform* rt = rectTransform();
  Transform* above = rt ? rt->parent() : nullptr;
  return {Screen::width(),
          Screen::height(),
          _referenceResolution,
          _matchWidthOrHeight,
          Lifecycle::hierarchyVersion(),
          RectTransform::layoutVersion(),
          _elementsVersion,
          above ? above->version() : 0};
}

Graphic* Canvas::Raycast(Vector2 screen) const {
  for (size_t i = _items.size(); i-- > 0;) {
    const DrawItem& it = _items[i];
    Graphic* g = it.graphic;
    if (!g->raycastTarget() || !g->isActiveAndEnabled()) continue;
    if (it.clipped && !it.clip.Contains(screen)) continue;
    if (!it.bounds.Contains(screen)) continue;
    if (g->Raycast(screen)) return g;
  }
  return nullptr;
}

void Canvas::Draw() const {
  if (!DrawList::drawing()) return;
  DrawList& list = DrawList::Current();
  for (const DrawItem& it : _items) {
    if (it.clipped && !it.clip.Overlaps(it.bounds)) continue;
    if (it.clipped) list.PushClip(it.clip);
    it.graphic->Draw(_sortingOrder);
    if (it.clipped) list.PopClip();
  }
}

}  // namespace engine
