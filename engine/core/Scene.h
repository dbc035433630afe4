#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

struct ComponentType;

/// Per-scene engine service (physics world, visibility, ...), made on first use.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  /// After every component's FixedUpdate of one physics step.
  virtual void FixedStep(float dtSec) { (void)dtSec; }
  /// After LateUpdate, before drawing (visibility is computed here).
  virtual void AfterLateUpdate() {}
  /// Just before drawing, after visibility; and after the frame's pictures are taken.
  virtual void BeforeDraw() {}
  virtual void AfterDraw() {}
};

template <class T>
const void* SystemKey() {
  static const char key = 0;
  return &key;
}

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return _name; }
  int buildIndex() const { return _buildIndex; }
  /// Where the scene's objects came from (for error messages); empty for made-up scenes.
  const std::string& path() const { return _path; }
  void SetPath(std::string p) { _path = std::move(p); }

  /// New object at the origin, active, on layer 0; made active in the hierarchy at once
  /// (so Awake of components added later runs immediately).
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr,
                               const ComponentType* transformType = nullptr);

  const std::vector<Transform*>& roots() const { return _roots; }
  /// Object by path from the roots ("Canvas/Menu/Play"), or nullptr.
  GameObject* Find(const std::string& path) const;

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Transform* r : _roots)
      if (auto* p = r->gameObject()->GetComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
  }
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    for (Transform* r : _roots) r->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
  }

  template <class T>
  T& System() {
    if (T* s = FindSystem<T>()) return *s;
    _systems.emplace_back(SystemKey<T>(), std::make_unique<T>(*this));
    return static_cast<T&>(*_systems.back().second);
  }
  template <class T>
  T* FindSystem() const {
    for (auto& [k, s] : _systems)
      if (k == SystemKey<T>()) return static_cast<T*>(s.get());
    return nullptr;
  }
  const std::vector<std::pair<const void*, std::unique_ptr<SceneSystem>>>& systems() const {
    return _systems;
  }

 private:
  friend class Lifecycle;
  friend class Transform;
  std::string _name;
  std::string _path;
  int _buildIndex;
  std::vector<Transform*> _roots;
  std::vector<std::unique_ptr<GameObject>> _objects;  // owning, creation order
  std::vector<std::pair<const void*, std::unique_ptr<SceneSystem>>> _systems;
};

}  // namespace engine
