#include "engine/core/Component.h"

#include "engine/core/Lifecycle.h"

namespace engine {

const ComponentType& Component::StaticType() {
  static const ComponentType t = [] {
    ComponentType c = MakeComponentType<Component>("Component");
    c.create = nullptr;  // only concrete components are made from files
    c.clone = nullptr;
    return c;
  }();
  return t;
}

// Identity, owner and lifecycle state belong to the new copy, not to the original.
Component::Component(const Component& other) : Object(other), _enabled(other._enabled) {}

Component::~Component() = default;

void Component::SetEnabled(bool e) {
  if (e == _enabled) return;
  _enabled = e;
  Lifecycle::HierarchyChanged();
  if (!_gameObject || !_gameObject->activeInHierarchy()) return;
  if (e)
    Lifecycle::AwakeAndEnable(this);
  else
    Lifecycle::DisableComponent(this);
}

}  // namespace engine
