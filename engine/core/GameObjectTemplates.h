/*
 * Searches an object's subtree or its chain of parents for components of a type, reaching children
 * and parents through the transform. The public methods build one ComponentTest and pass it down
 * the recursion, so the type record is fetched once per search. The downward walks visit an object
 * before its children, and the single lookup stops at the first match.
 */
#pragma once

// GameObject's member templates that walk the hierarchy. They need Transform complete, so
// Transform.h includes this file at its end; include GameObject.h to get them.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

template <class T>
T* engine::GameObject::GetComponentInChildren(bool includeInactive) const {
  return FindInChildren(detail::ComponentTest<T>(), includeInactive);
}

template <class T>
T* engine::GameObject::FindInChildren(const detail::ComponentTest<T>& isA,
                                      bool includeInactive) const {
  // Templates are inactive in the hierarchy by design, so they are exempted here or a search on
  // one would find nothing.
  if (!includeInactive && !_activeInHierarchy && !_isTemplate) return nullptr;
  if (auto* p = FindOwn(isA)) return p;
  for (size_t i = 0; i < _transform->childCount(); ++i) {
    GameObject* c = _transform->GetChild(i)->gameObject();
    // The child's own flag is enough, as its ancestors were checked on the way down.
    if (!includeInactive && !c->activeSelf()) continue;
    if (auto* p = c->FindInChildren(isA, includeInactive)) return p;
  }
  return nullptr;
}

template <class T>
void engine::GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  FindAllInChildren(detail::ComponentTest<T>(), out, includeInactive);
}

template <class T>
void engine::GameObject::FindAllInChildren(const detail::ComponentTest<T>& isA,
                                           std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !_activeSelf) return;
  FindAllOwn(isA, out);
  for (size_t i = 0; i < _transform->childCount(); ++i)
    _transform->GetChild(i)->gameObject()->FindAllInChildren(isA, out, includeInactive);
}

template <class T>
T* engine::GameObject::GetComponentInParent() const {
  // The walk starts at this object and ignores active flags.
  const detail::ComponentTest<T> isA;
  for (const Transform* t = _transform; t; t = t->parent())
    if (auto* p = t->gameObject()->FindOwn(isA)) return p;
  return nullptr;
}
