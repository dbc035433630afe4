#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;
class Transform;
class Scene;
struct ComponentType;

namespace detail {

/// A class with its own QT_COMPONENT: its type record names it, so a component's registered
/// type chain tells whether the component is one. A subclass without the macro inherits its
/// base's record and must be asked the slow way.
template <class T>
concept OwnComponentType = requires {
  typename T::RegisteredClass;
  requires std::is_same_v<typename T::RegisteredClass, T>;
};

/// Answers "is this component a T?" as dynamic_cast would. The lookups below ask it of every
/// component of an object, many times a frame, and dynamic_cast compares type names: for a
/// registered component class the type chain is walked by pointer instead; anything else (an
/// interface a component implements) keeps dynamic_cast. `C` is Component, left open so the
/// calls resolve once Component is complete.
template <class T, class C = Component>
class ComponentTest {
  using Plain = std::remove_cv_t<T>;

 public:
  ComponentTest() {
    if constexpr (OwnComponentType<Plain>) _type = &Plain::StaticType();
  }
  T* operator()(C* c) const {
    if constexpr (std::is_same_v<Plain, C>) {
      return c;
    } else if constexpr (OwnComponentType<Plain>) {
      return c->GetType().IsA(*_type) ? static_cast<T*>(c) : nullptr;
    } else {
      return dynamic_cast<T*>(c);
    }
  }

 private:
  const ComponentType* _type = nullptr;
};

}  // namespace detail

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
    return FindOwn(detail::ComponentTest<T>());
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    FindAllOwn(detail::ComponentTest<T>(), out);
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

  // The lookups' walks, handed one type test so a walk over many objects fetches T's type once.
  template <class T>
  T* FindOwn(const detail::ComponentTest<T>& isA) const {
    for (auto& c : _components)
      if (T* p = isA(c.get())) return p;
    return nullptr;
  }
  template <class T>
  void FindAllOwn(const detail::ComponentTest<T>& isA, std::vector<T*>& out) const {
    for (auto& c : _components)
      if (T* p = isA(c.get())) out.push_back(p);
  }
  template <class T>
  T* FindInChildren(const detail::ComponentTest<T>& isA, bool includeInactive) const;
  template <class T>
  void FindAllInChildren(const detail::ComponentTest<T>& isA, std::vector<T*>& out,
                         bool includeInactive) const;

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
