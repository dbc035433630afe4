/*
 * Holds a scene object's layer, active flag and component list, and leaves the awake, enable and
 * scene-move work to Lifecycle. SetActive and AddComponent first update the object's own state,
 * then call Lifecycle, so callbacks see the new state. The cached _activeInHierarchy decides
 * whether such a call is needed.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

namespace engine {

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

// Removal from the back means the component in slot 0, where Instantiate expects the transform,
// goes last.
GameObject::~GameObject() {
  // Components go before the object itself so their handles never see a half-dead owner.
  while (!_components.empty()) _components.pop_back();
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("core", "layer " + std::to_string(layer) + " out of range on " + Path());
    return;
  }
  if (layer == _layer) return;
  _layer = layer;
  // Indexed with a fresh size() each turn, so a callback that adds a component cannot leave a
  // stale iterator.
  for (size_t i = 0; i < _components.size(); ++i) _components[i]->OnLayerChanged();
}

void GameObject::SetActive(bool active) {
  if (active == _activeSelf) return;
  _activeSelf = active;
  Lifecycle::HierarchyChanged();
  Transform* p = _transform ? _transform->parent() : nullptr;
  // A root has no parent to ask, so it counts as under an active one unless it is a template.
  bool parentActive = p ? p->gameObject()->activeInHierarchy() : !_isTemplate;
  bool now = active && parentActive;
  // Under an inactive parent the flag changes but the effective state does not, so no callbacks
  // run.
  if (now == _activeInHierarchy) return;
  if (now)
    Lifecycle::ActivateHierarchy(this);
  else
    Lifecycle::DeactivateHierarchy(this);
}

Component* GameObject::AddComponent(const ComponentType& type) {
  if (!type.create) {
    Log::Error("core", std::string("cannot add abstract component ") + type.name);
    return nullptr;
  }
  std::unique_ptr<Component> c = type.create();
  Component* raw = c.get();
  raw->_gameObject = this;
  _components.push_back(std::move(c));
  if (_activeInHierarchy) Lifecycle::AwakeAndEnable(raw);
  return raw;
}

Component* GameObject::GetComponent(const ComponentType& type) const {
  for (auto& c : _components)
    if (c->GetType().IsA(type)) return c.get();
  return nullptr;
}

void GameObject::DontDestroyOnLoad() {
  Transform* r = _transform->root();
  Scene* persistent = SceneManager::persistentScene();
  if (r->gameObject()->scene() != persistent) Lifecycle::MoveToScene(r->gameObject(), persistent);
}

std::string GameObject::Path() const {
  std::string p = name();
  for (Transform* t = _transform ? _transform->parent() : nullptr; t; t = t->parent())
    p = t->gameObject()->name() + "/" + p;
  return p;
}

}  // namespace engine
