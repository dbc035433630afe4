/*
 * Keeps scene objects running from creation to destruction. Creation links an object into its
 * scene without running any step; activation then collects a subtree, marks it active and calls
 * Awake and OnEnable, after which RunPendingStarts calls Start and the hook passes step it. Shared
 * lists hold object ids instead of pointers, so an entry whose object has died fails to resolve
 * and is skipped. Destruction requests wait in a queue that EndOfFrame empties before it lets a
 * pending scene load proceed. Structural changes also raise a version counter that caches can
 * compare against.
 */
#include "engine/core/Lifecycle.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

constexpr int kHookCount = 4;

// A timed destruction request; the object gets no destroy mark until EndOfFrame finds dueTime
// reached.
struct Delayed {
  ObjectId id;
  float dueTime;
};

struct State {
  // Components to step, by id so that destroyed ones simply stop resolving.
  std::vector<ObjectId> hooks[kHookCount];
  std::vector<ObjectId> pendingStart;
  std::vector<ObjectId> destroyQueue;
  std::vector<Delayed> delayed;
  // Object::releasedCount() when the hook lists were last cleared of the dead.
  uint64_t compactedAt = ~0ull;
};

// Built on the first call, so it is ready however early another function asks for it.
State& S() {
  static State s;
  return s;
}

// The slot must agree with the bit tested in AwakeAndEnable: a type with bit 2 in its hook mask is
// filed under slot 2, which the late update pass reads.
int HookIndex(Hook h) {
  switch (h) {
    case HOOK_FIXED_UPDATE:
      return 0;
    case HOOK_UPDATE:
      return 1;
    case HOOK_LATE_UPDATE:
      return 2;
    case HOOK_GUI:
      return 3;
  }
  return 0;
}

// Components whose Start has not run are passed over, so RunPendingStarts has to come first for a
// new one to be stepped in the same frame. Indexing from the vector on each turn matters because a
// call may register components and reallocate the storage.
template <class F>
void RunHook(Hook hook, F&& call) {
  auto& list = S().hooks[HookIndex(hook)];
  size_t n = list.size();  // components registered during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    auto* c = static_cast<Component*>(Object::Resolve(list[i]));
    if (!c) continue;
    if (!c->started() || !c->isActiveAndEnabled()) continue;
    call(c);
  }
}

void Compact(int h) {
  auto& list = S().hooks[h];
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](ObjectId id) { return Object::Resolve(id) == nullptr; }),
             list.end());
}

// Lists a parent before its children; DestroyNow walks the result backwards to release children
// first.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  Transform* t = go->transform();
  for (size_t i = 0; i < t->childCount(); ++i) CollectSubtree(t->GetChild(i)->gameObject(), out);
}

}  // namespace

GameObject* Lifecycle::NewGameObject(Scene& scene, std::string name, Transform* parent,
                                     const ComponentType* transformType,
                                     std::unique_ptr<Component> transformInstance) {
  // A child joins its parent's scene, so the scene argument counts only for roots.
  Scene* target = parent ? parent->gameObject()->scene() : &scene;
  HierarchyChanged();
  std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
  GameObject* go = owned.get();
  go->_scene = target;
  // The scene takes ownership here; go stays valid as a plain pointer because only the unique_ptr
  // moves.
  target->_objects.push_back(std::move(owned));

  const ComponentType& tt = transformType ? *transformType : Transform::StaticType();
  std::unique_ptr<Component> tc = transformInstance ? std::move(transformInstance) : tt.create();
  auto* t = static_cast<Transform*>(tc.get());
  go->_transform = t;
  AttachComponent(go, std::move(tc));
  if (parent) {
    t->_parent = parent;
    parent->_children.push_back(t);
    // A child of a template becomes one too, which makes ActivateHierarchy return at once for it.
    go->_isTemplate = parent->gameObject()->isTemplate();
  } else {
    target->_roots.push_back(t);
  }
  return go;
}

Component* Lifecycle::AttachComponent(GameObject* go, std::unique_ptr<Component> c) {
  HierarchyChanged();
  Component* raw = c.get();
  raw->_gameObject = go;
  go->_components.push_back(std::move(c));
  return raw;
}

// Clears the active flags directly, so no OnDisable is called for the subtree.
void Lifecycle::MarkTemplate(GameObject* root) {
  HierarchyChanged();
  std::vector<GameObject*> all;
  CollectSubtree(root, all);
  for (GameObject* g : all) {
    g->_isTemplate = true;
    g->_activeInHierarchy = false;
  }
}

namespace {
// Starts at 1, so a cache that begins with 0 sees a change at its first comparison.
uint64_t g_hierarchyVersion = 1;
}  // namespace

uint64_t Lifecycle::hierarchyVersion() {
  return g_hierarchyVersion;
}

void Lifecycle::HierarchyChanged() {
  ++g_hierarchyVersion;
}

// Runs whichever of Awake, OnEnable and queueing for Start are still due; the flags make repeated
// calls harmless. Awake does not depend on the component being enabled, but the other two do.
void Lifecycle::AwakeAndEnable(Component* c) {
  HierarchyChanged();
  GameObject* go = c->gameObject();
  if (!c->_awoken) {
    // Set before the call, so activation triggered from inside Awake does not run it again.
    c->_awoken = true;
    uint32_t hooks = c->GetType().hooks;
    for (int h = 0; h < kHookCount; ++h)
      if (hooks & (1u << h)) S().hooks[h].push_back(c->GetInstanceID());
    // The id is taken beforehand because c may be dangling once Awake returns.
    ObjectId id = c->GetInstanceID();
    c->Awake();
    if (!Object::Resolve(id)) return;  // destroyed itself
  }
  // Enabled and active state are read after Awake, which may have changed either.
  if (c->_enabled && go->activeInHierarchy() && !c->_enableCalled) {
    c->_enableCalled = true;
    c->OnEnable();
  }
  if (c->_enabled && go->activeInHierarchy() && !c->_started && !c->_queuedForStart) {
    c->_queuedForStart = true;
    S().pendingStart.push_back(c->GetInstanceID());
  }
}

void Lifecycle::DisableComponent(Component* c) {
  HierarchyChanged();
  // OnDisable is paired with an earlier OnEnable; a component that never got one stays silent.
  if (!c->_enableCalled) return;
  c->_enableCalled = false;
  c->OnDisable();
}

namespace {
// Every object of the subtree that becomes active is marked first, so creation steps can find
// objects that come later in the hierarchy; then the steps run in hierarchy order.
void MarkActive(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  Transform* t = go->transform();
  for (size_t i = 0; i < t->childCount(); ++i) {
    GameObject* child = t->GetChild(i)->gameObject();
    // An inactive child cuts off its whole branch, even if objects below it are set active
    // themselves.
    if (child->activeSelf() && !child->activeInHierarchy()) MarkActive(child, out);
  }
}
}  // namespace

namespace {
// Marks the listed objects active, then runs their components' creation and enable steps in
// order; a step may switch off or destroy objects later in the list.
void RunActivation(const std::vector<GameObject*>& list) {
  // Steps can destroy listed objects, so the walk below resolves ids and does not touch the old
  // pointers.
  std::vector<ObjectId> ids;
  ids.reserve(list.size());
  for (GameObject* g : list) ids.push_back(g->GetInstanceID());
  Lifecycle::MarkActiveInHierarchy(list);
  for (ObjectId id : ids) {
    auto* g = static_cast<GameObject*>(Object::Resolve(id));
    if (!g) continue;
    // The size is read on each turn, so components added by a step are handled in the same walk.
    for (size_t i = 0; i < g->components().size(); ++i) {
      if (!g->activeInHierarchy()) break;  // a step switched it off
      Lifecycle::AwakeAndEnable(g->components()[i].get());
      // Must precede the next loop test, which would read g after its destruction.
      if (!Object::Resolve(id)) break;
    }
  }
}
}  // namespace

void Lifecycle::MarkActiveInHierarchy(const std::vector<GameObject*>& list) {
  HierarchyChanged();
  for (GameObject* g : list) g->_activeInHierarchy = true;
}

void Lifecycle::ActivateHierarchy(GameObject* go) {
  // The object's own activeSelf is not tested here, only that of its descendants in MarkActive.
  if (go->_isTemplate) return;
  std::vector<GameObject*> list;
  MarkActive(go, list);
  RunActivation(list);
}

void Lifecycle::ActivateRoots(Scene* scene) {
  // The whole scene is marked active first: a creation step may look for any object of it.
  std::vector<GameObject*> list;
  std::vector<Transform*> roots = scene->_roots;
  for (Transform* r : roots) {
    GameObject* g = r->gameObject();
    if (g->activeSelf() && !g->activeInHierarchy()) MarkActive(g, list);
  }
  RunActivation(list);
}

void Lifecycle::DeactivateHierarchy(GameObject* go) {
  HierarchyChanged();
  std::vector<GameObject*> all;
  CollectSubtree(go, all);
  // All flags are cleared before the first OnDisable, so each handler sees the whole subtree
  // inactive. Objects that were already inactive are left out.
  std::vector<GameObject*> wasActive;
  for (GameObject* g : all)
    if (g->_activeInHierarchy) {
      g->_activeInHierarchy = false;
      wasActive.push_back(g);
    }
  for (GameObject* g : wasActive)
    for (size_t i = 0; i < g->_components.size(); ++i) DisableComponent(g->_components[i].get());
}

void Lifecycle::RunPendingStarts() {
  auto& pending = S().pendingStart;
  // The size is re-read, so a component queued by another's Start runs in this same call: with
  // three entries, if the second queues one more, the loop goes on to a fourth.
  for (size_t i = 0; i < pending.size(); ++i) {
    auto* c = static_cast<Component*>(Object::Resolve(pending[i]));
    if (!c) continue;
    // Cleared even when Start is skipped below, so a component disabled meanwhile can be queued
    // again when it is next enabled.
    c->_queuedForStart = false;
    if (c->_started || !c->isActiveAndEnabled()) continue;
    c->_started = true;
    c->Start();
  }
  pending.clear();
}

void Lifecycle::RunFixedUpdate() {
  RunHook(HOOK_FIXED_UPDATE, [](Component* c) { c->FixedUpdate(); });
}
void Lifecycle::RunUpdate() {
  RunHook(HOOK_UPDATE, [](Component* c) { c->Update(); });
}
void Lifecycle::RunLateUpdate() {
  RunHook(HOOK_LATE_UPDATE, [](Component* c) { c->LateUpdate(); });
}
void Lifecycle::RunGUI() {
  RunHook(HOOK_GUI, [](Component* c) { c->OnGUI(); });
}

void Lifecycle::QueueDestroy(Object* obj, float delaySec) {
  if (delaySec > 0.0f) {
    // At time 10 a delay of 0.5 is due at 10.5. Zero or negative delays fall through to the queue
    // for this frame's end.
    S().delayed.push_back({obj->GetInstanceID(), Time::time() + delaySec});
    return;
  }
  // Keeps an object from being queued twice.
  if (obj->_destroyRequested) return;
  obj->_destroyRequested = true;
  S().destroyQueue.push_back(obj->GetInstanceID());
}

// Destroys at once. A component is removed alone, a transform stands for its whole object, and an
// object takes its subtree along.
void Lifecycle::DestroyNow(Object* obj) {
  HierarchyChanged();
  if (auto* t = dynamic_cast<Transform*>(obj)) obj = t->gameObject();
  if (auto* c = dynamic_cast<Component*>(obj)) {
    GameObject* go = c->gameObject();
    c->_destroyRequested = true;
    DisableComponent(c);
    // OnDestroy is called only where Awake ran, matching the pair.
    if (c->_awoken) c->OnDestroy();
    auto& comps = go->_components;
    for (size_t i = 0; i < comps.size(); ++i)
      if (comps[i].get() == c) {
        // Moved out first, so the destructor runs at the end of this block, when the list no
        // longer holds the component.
        std::unique_ptr<Component> dying = std::move(comps[i]);
        comps.erase(comps.begin() + static_cast<long>(i));
        break;
      }
    return;
  }
  auto* go = dynamic_cast<GameObject*>(obj);
  if (!go) {
    delete obj;  // a plain engine object (not owned by a scene)
    return;
  }
  std::vector<GameObject*> all;
  CollectSubtree(go, all);
  for (GameObject* g : all) {
    g->_destroyRequested = true;
    for (auto& c : g->_components) c->_destroyRequested = true;
  }
  // Disable first (physics reports exits to the partners), then the destroy steps.
  if (go->_activeInHierarchy) DeactivateHierarchy(go);
  for (GameObject* g : all)
    for (size_t i = 0; i < g->_components.size(); ++i)
      if (g->_components[i]->_awoken) g->_components[i]->OnDestroy();

  // Only the top of the subtree is unlinked, since everything below it goes too.
  Transform* t = go->transform();
  Scene* scene = go->scene();
  if (t->_parent) {
    auto& c = t->_parent->_children;
    c.erase(std::remove(c.begin(), c.end(), t), c.end());
    t->_parent = nullptr;
  } else if (scene) {
    auto& r = scene->_roots;
    r.erase(std::remove(r.begin(), r.end(), t), r.end());
  }
  // Children last to first, then the object itself.
  for (size_t k = all.size(); k-- > 0;) {
    GameObject* g = all[k];
    Scene* s = g->scene();
    auto& objs = s->_objects;
    for (size_t i = objs.size(); i-- > 0;)
      if (objs[i].get() == g) {
        std::unique_ptr<GameObject> dying = std::move(objs[i]);
        // The last entry fills the gap, so scene object order is not kept: removing B from A, B,
        // C, D leaves A, D, C.
        objs[i] = std::move(objs.back());
        objs.pop_back();
        break;
      }
  }
}

void Lifecycle::DestroyScene(Scene* scene) {
  // The whole scene goes: mark it all first, so that the disable and destroy steps of one root
  // (physics exits, for one) never reach objects of a root that is destroyed after it.
  for (auto& g : scene->_objects) {
    g->_destroyRequested = true;
    for (auto& c : g->_components) c->_destroyRequested = true;
  }
  // A copy, because DestroyNow erases each root from the scene's own list.
  std::vector<Transform*> roots = scene->_roots;
  for (Transform* r : roots) DestroyNow(r->gameObject());
  scene->_systems.clear();
}

// Changes ownership, root lists and scene pointers without running any component step.
void Lifecycle::MoveToScene(GameObject* root, Scene* to) {
  Scene* from = root->scene();
  if (from == to) return;
  HierarchyChanged();
  Transform* t = root->transform();
  // Only a parentless object appears in the root lists.
  if (!t->parent()) {
    auto& r = from->_roots;
    r.erase(std::remove(r.begin(), r.end(), t), r.end());
    to->_roots.push_back(t);
  }
  std::vector<GameObject*> all;
  CollectSubtree(root, all);
  for (GameObject* g : all) {
    auto& objs = g->_scene->_objects;
    for (size_t i = 0; i < objs.size(); ++i)
      if (objs[i].get() == g) {
        to->_objects.push_back(std::move(objs[i]));
        objs[i] = std::move(objs.back());
        objs.pop_back();
        break;
      }
    g->_scene = to;
  }
}

void Lifecycle::EndOfFrame() {
  auto& st = S();
  float now = Time::time();
  // The index stays put after a removal, because the last entry has moved into that slot and still
  // needs checking.
  for (size_t i = 0; i < st.delayed.size();) {
    if (st.delayed[i].dueTime <= now) {
      if (Object* o = Object::Resolve(st.delayed[i].id)) QueueDestroy(o, 0.0f);
      st.delayed[i] = st.delayed.back();
      st.delayed.pop_back();
    } else {
      ++i;
    }
  }
  // Destroy steps may ask for more destruction; keep going until the queue is empty.
  while (!st.destroyQueue.empty()) {
    std::vector<ObjectId> q;
    // Swapping leaves an empty queue for requests made during this batch; the outer loop takes
    // them as the next batch.
    q.swap(st.destroyQueue);
    for (ObjectId id : q)
      if (Object* o = Object::Resolve(id)) DestroyNow(o);
  }
  // Most frames destroy nothing, and then no id in the lists can have stopped resolving.
  if (st.compactedAt != Object::releasedCount()) {
    // Safe to shift entries only here, outside the hook passes that walk these lists by index.
    for (int h = 0; h < kHookCount; ++h) Compact(h);
    st.compactedAt = Object::releasedCount();
  }
  SceneManager::ProcessPendingLoad();
}

// Null scenes are left out, so the count runs from 0 to 2. The active scene comes first and wins
// in FindObjectOfType.
Lifecycle::SceneList Lifecycle::LoadedScenes() {
  SceneList out;
  if (Scene* a = SceneManager::GetActiveScene()) out.items[out.count++] = a;
  if (Scene* p = SceneManager::persistentScene()) out.items[out.count++] = p;
  return out;
}

// Counts ids that resolve, because dead ones stay listed until the next compaction.
size_t Lifecycle::registeredCount(Hook hook) {
  auto& list = S().hooks[HookIndex(hook)];
  size_t n = 0;
  for (ObjectId id : list)
    if (Object::Resolve(id)) ++n;
  return n;
}

// Forgets the lists only: no OnDisable or OnDestroy runs and no object is deleted.
void Lifecycle::ResetAll() {
  auto& st = S();
  for (auto& h : st.hooks) h.clear();
  st.pendingStart.clear();
  st.destroyQueue.clear();
  st.delayed.clear();
}

}  // namespace engine
