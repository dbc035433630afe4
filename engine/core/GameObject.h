#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;
class Transform;
class Scene;
struct ComponentType;

/// A scene object: a layer (0-31), an active flag, a transform and components.
/// Made by Scene::CreateGameObject, scene files or Instantiate; never by `new`.
class GameObject final : public Object {
 public:
  ~GameObject() override;

  Transform* transform() const { return _transform; }
  Scene* scene() const { return _scene; }

  int layer() const { return _layer; }
  void SetLayer(int layer);

  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);
  /// Template objects never become active in the hierarchy and never run steps.
  bool isTemplate() const { return _isTemplate; }

  /// Adds a component of a registered type; Awake/OnEnable run at once if the object is active.
  Component* AddComponent(const ComponentType& type);
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(T::StaticType()));
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (auto* p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : _components)
      if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
  }
  Component* GetComponent(const ComponentType& type) const;

  /// Depth-first, this object first; inactive objects are skipped unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  /// Keeps this object's root alive across scene loads.
  void DontDestroyOnLoad();

  /// Path from the root, names joined by '/'.
  std::string Path() const;

 private:
  friend class Lifecycle;
  friend class Scene;
  friend class Transform;
  explicit GameObject(std::string name);

  Transform* _transform = nullptr;
  Scene* _scene = nullptr;
  std::vector<std::unique_ptr<Component>> _components;
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  bool _isTemplate = false;
};

}  // namespace engine

#include "engine/core/Transform.h"
