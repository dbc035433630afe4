#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class Transform;

/// Deep copy of a game object hierarchy. References that point inside the original hierarchy
/// are remapped to the copy; others keep pointing where they pointed. The copy becomes active
/// (Awake/OnEnable run at once) unless the original root's own active flag is off.
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
/// Copy keeping the original's local pose under `parent` (or the scene root).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

template <class T>
T* Instantiate(const T* original, Vector3 position, Quaternion rotation,
               Transform* parent = nullptr) {
  if (!original) return nullptr;
  GameObject* go = Instantiate(original->gameObject(), position, rotation, parent);
  return go ? go->template GetComponent<T>() : nullptr;
}

}  // namespace engine
