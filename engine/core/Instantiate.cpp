/*
 * Copies a game object tree in three stages: clone, remap, activate. CloneTree builds the objects
 * and records each original id with its copy's id. A second pass over the made components
 * redirects their references through that map, and Lifecycle activates the root last, so Awake and
 * OnEnable see a complete tree with its final references and pose.
 */
#include "engine/core/Instantiate.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

namespace engine {

namespace {

struct IdHash {
  size_t operator()(ObjectId id) const {
    // Both halves in 64 bits: size_t has only 32 in the browser build.
    return std::hash<uint64_t>{}((static_cast<uint64_t>(id.index) << 32) ^ id.generation);
  }
};
using IdMap = std::unordered_map<ObjectId, ObjectId, IdHash>;

/// Points references that lead into the copied hierarchy at the copy.
class RemapVisitor final : public IgnoringFieldVisitor {
 public:
  explicit RemapVisitor(const IdMap& m) : IgnoringFieldVisitor(true), _map(m) {}
  // An id missing from the map belongs to something outside the copied tree and is left alone.
  void VisitRef(const char*, ObjectId& id, const RefType&) override {
    auto it = _map.find(id);
    if (it != _map.end()) id = it->second;
  }

 private:
  const IdMap& _map;
};

// Copies one object, then its children in order. `map` and `made` are shared by the whole
// recursion, and the caller needs both complete before it remaps anything.
GameObject* CloneTree(const GameObject* src, Scene& scene, Transform* parent, IdMap& map,
                      std::vector<Component*>& made) {
  const Transform* st = src->transform();
  // The transform is cloned first because NewGameObject takes it as part of making the object.
  std::unique_ptr<Component> tc = st->GetType().clone(*st);
  GameObject* dst =
      Lifecycle::NewGameObject(scene, src->name(), parent, &st->GetType(), std::move(tc));
  map[src->GetInstanceID()] = dst->GetInstanceID();
  map[st->GetInstanceID()] = dst->transform()->GetInstanceID();
  made.push_back(dst->transform());
  dst->SetLayer(src->layer());
  // The copy's active flag is the original's; activation happens once the whole tree exists.
  if (!src->activeSelf()) dst->SetActive(false);
  // Slot 0 is the transform, already copied above.
  for (size_t i = 1; i < src->components().size(); ++i) {
    const Component* c = src->components()[i].get();
    if (!c->GetType().clone) {
      Log::Error("core", std::string("component ") + c->GetType().name + " on " + src->Path() +
                             " cannot be copied");
      // The skipped component gets no map entry, so references to it still lead to the original.
      continue;
    }
    Component* copy = Lifecycle::AttachComponent(dst, c->GetType().clone(*c));
    map[c->GetInstanceID()] = copy->GetInstanceID();
    made.push_back(copy);
  }
  for (size_t i = 0; i < st->childCount(); ++i)
    CloneTree(st->GetChild(i)->gameObject(), scene, dst->transform(), map, made);
  return dst;
}

GameObject* InstantiateImpl(const GameObject* original, Transform* parent, bool setPose,
                            Vector3 position, Quaternion rotation) {
  if (!original) return nullptr;
  // A parent decides the scene; the active scene is used only for a copy without one.
  Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
  if (!scene) {
    Log::Error("core", "Instantiate with no active scene");
    return nullptr;
  }
  IdMap map;
  std::vector<Component*> made;
  GameObject* root = CloneTree(original, *scene, parent, map, made);
  RemapVisitor remap(map);
  // This waits for the whole tree, since a component may refer to an object cloned after it.
  for (Component* c : made) c->Reflect(remap);
  // A copy of a copy keeps a single "(Clone)" suffix.
  if (root->name().find("(Clone)") == std::string::npos) root->SetName(root->name() + "(Clone)");
  // The pose is set before activation, so Awake already reads the requested position.
  if (setPose) root->transform()->SetPositionAndRotation(position, rotation);
  bool parentActive = parent ? parent->gameObject()->activeInHierarchy() : true;
  if (root->activeSelf() && parentActive) Lifecycle::ActivateHierarchy(root);
  return root;
}

}  // namespace

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
  return InstantiateImpl(original, parent, true, position, rotation);
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
  return InstantiateImpl(original, parent, false, {}, {});
}

}  // namespace engine
