#pragma once

// GameObject's member templates that walk the hierarchy. They need Transform complete, so
// Transform.h includes this file at its end; include GameObject.h to get them.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

template <class T>
T* engine::GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !_activeInHierarchy && !_isTemplate) return nullptr;
  if (auto* p = GetComponent<T>()) return p;
  for (size_t i = 0; i < _transform->childCount(); ++i) {
    GameObject* c = _transform->GetChild(i)->gameObject();
    if (!includeInactive && !c->activeSelf()) continue;
    if (auto* p = c->GetComponentInChildren<T>(includeInactive)) return p;
  }
  return nullptr;
}

template <class T>
void engine::GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !_activeSelf) return;
  GetComponents<T>(out);
  for (size_t i = 0; i < _transform->childCount(); ++i)
    _transform->GetChild(i)->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* engine::GameObject::GetComponentInParent() const {
  for (const Transform* t = _transform; t; t = t->parent())
    if (auto* p = t->gameObject()->GetComponent<T>()) return p;
  return nullptr;
}
