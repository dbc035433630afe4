#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace engine {

class Collider2D;
struct Collision2D;
class Scene;

/// Base of every scene component. Steps are called by the engine in this order per frame:
/// Start (once, before the first step), FixedUpdate (per physics step, before the simulation,
/// with trigger/collision reports after it), Update, LateUpdate, OnGUI.
/// Awake and OnEnable run at once when the component's object becomes active.
/// Components are copied by their copy constructor when a template is instantiated; a
/// component that owns engine resources must not copy them.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other);
  ~Component() override;

  static const ComponentType& StaticType();
  virtual const ComponentType& GetType() const { return StaticType(); }

  GameObject* gameObject() const { return _gameObject; }
  inline Transform* transform() const;
  inline Scene* scene() const;

  bool enabled() const { return _enabled; }
  void SetEnabled(bool e);
  /// Enabled and its object active in the hierarchy.
  inline bool isActiveAndEnabled() const;
  bool started() const { return _started; }
  bool awoken() const { return _awoken; }

  template <class T>
  T* GetComponent() const;

  virtual void Reflect(FieldVisitor& v) { (void)v; }

  // Lifecycle. Every override is optional; FixedUpdate/Update/LateUpdate/OnGUI cost nothing for
  // components that do not override them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  /// The object's layer changed (physics rebuilds its filters).
  virtual void OnLayerChanged() {}

  // Physics reports (delivered after each physics step; never to a destroyed object).
  virtual void OnTriggerEnter2D(Collider2D& other) { (void)other; }
  virtual void OnTriggerExit2D(Collider2D& other) { (void)other; }
  virtual void OnCollisionEnter2D(const Collision2D& c) { (void)c; }
  virtual void OnCollisionStay2D(const Collision2D& c) { (void)c; }
  virtual void OnCollisionExit2D(const Collision2D& c) { (void)c; }

 private:
  friend class GameObject;
  friend class Lifecycle;
  GameObject* _gameObject = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enableCalled = false;  ///< OnEnable ran and OnDisable has not yet
  bool _queuedForStart = false;
};

template <class T>
constexpr uint32_t HookMaskOf() {
  uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
    m |= HOOK_FIXED_UPDATE;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= HOOK_UPDATE;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
    m |= HOOK_LATE_UPDATE;
  if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) m |= HOOK_GUI;
  using OnTrigger = void (Component::*)(Collider2D&);
  using OnCollision = void (Component::*)(const Collision2D&);
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter2D), OnTrigger> ||
                !std::is_same_v<decltype(&T::OnTriggerExit2D), OnTrigger> ||
                !std::is_same_v<decltype(&T::OnCollisionEnter2D), OnCollision> ||
                !std::is_same_v<decltype(&T::OnCollisionStay2D), OnCollision> ||
                !std::is_same_v<decltype(&T::OnCollisionExit2D), OnCollision>)
    m |= HOOK_CONTACTS;
  return m;
}

template <class T>
ComponentType MakeComponentType(const char* name) {
  ComponentType t;
  t.name = name;
  if constexpr (!std::is_same_v<T, Component>) {
    // The component lookups trust this chain in place of dynamic_cast.
    static_assert(std::is_base_of_v<typename T::Super, T>, "QT_COMPONENT names a wrong base");
    t.base = &T::Super::StaticType();
  }
  if constexpr (!std::is_abstract_v<T>) {
    if constexpr (std::is_default_constructible_v<T>)
      t.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    if constexpr (std::is_copy_constructible_v<T>)
      t.clone = [](const Component& c) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(c));
      };
  }
  t.cast = [](Component* c) -> Component* { return dynamic_cast<T*>(c); };
  t.hooks = HookMaskOf<T>();
  return t;
}

}  // namespace engine

#include "engine/core/GameObject.h"

// Asked for by every step list, every handle use and every pass, hundreds of times a frame:
// defined here, where the game object is known, so they cost no call.
inline engine::Transform* engine::Component::transform() const {
  return _gameObject ? _gameObject->transform() : nullptr;
}
inline engine::Scene* engine::Component::scene() const {
  return _gameObject ? _gameObject->scene() : nullptr;
}
inline bool engine::Component::isActiveAndEnabled() const {
  return _enabled && _gameObject && _gameObject->activeInHierarchy();
}

template <class T>
T* engine::Component::GetComponent() const {
  return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}
