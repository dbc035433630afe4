#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace engine {

/// The lifecycle of scene objects: the lists of components to step, creation, deferred
/// destruction and copies of templates. The frame loop (engine/runtime/Engine) calls the
/// phases in order.
class Lifecycle {
 public:
  // Frame phases.
  static void RunPendingStarts();
  static void RunFixedUpdate();
  static void RunUpdate();
  static void RunLateUpdate();
  static void RunGUI();
  /// Deferred and delayed destruction, then a pending scene load.
  static void EndOfFrame();

  /// At most the two scenes stepped each frame, held in place (asked several times a frame).
  struct SceneList {
    Scene* items[2] = {nullptr, nullptr};
    size_t count = 0;
    Scene* const* begin() const { return items; }
    Scene* const* end() const { return items + count; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Scene* operator[](size_t i) const { return items[i]; }
  };
  /// Scenes stepped each frame: the active one and the persistent one.
  static SceneList LoadedScenes();

  template <class T>
  static T* FindObjectOfType(bool includeInactive = false) {
    for (Scene* s : LoadedScenes())
      if (T* p = s->FindObjectOfType<T>(includeInactive)) return p;
    return nullptr;
  }
  template <class T>
  static void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) {
    for (Scene* s : LoadedScenes()) s->FindObjectsOfType<T>(out, includeInactive);
  }

  // Internals used by GameObject, Component and the scene loader.
  /// A new object that is not yet active in the hierarchy (no Awake yet).
  static GameObject* NewGameObject(Scene& scene, std::string name, Transform* parent,
                                   const ComponentType* transformType,
                                   std::unique_ptr<Component> transformInstance = nullptr);
  /// Adds a component without running any step (loader, copies).
  static Component* AttachComponent(GameObject* go, std::unique_ptr<Component> c);
  static void MarkTemplate(GameObject* root);
  static void ActivateHierarchy(GameObject* go);
  /// Activates every root of a freshly built scene, in file order.
  static void ActivateRoots(Scene* scene);
  static void MarkActiveInHierarchy(const std::vector<GameObject*>& list);
  static void DeactivateHierarchy(GameObject* go);
  static void AwakeAndEnable(Component* c);
  static void DisableComponent(Component* c);
  static void QueueDestroy(Object* obj, float delaySec);
  static void DestroyNow(Object* obj);
  static void DestroyScene(Scene* scene);
  /// Moves a root object (and its children) to another scene.
  static void MoveToScene(GameObject* root, Scene* to);
  static size_t registeredCount(Hook hook);
  static void ResetAll();

  /// Changes whenever an object is made, becomes active or inactive, moves to another scene or
  /// a template, a component is added, enabled, disabled or destroyed, or children are
  /// reordered: a layout that depends only on these and on its own transforms (the UI canvas),
  /// or the answer of a search of the scenes, can be kept while it stays the same.
  static uint64_t hierarchyVersion();
  static void HierarchyChanged();
};

}  // namespace engine
