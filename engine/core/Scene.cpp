/*
 * Creates, finds and drops a scene's objects, with creation going through Lifecycle and lookup
 * walking the root transforms by name.
 */
#include "engine/core/Scene.h"

#include "engine/core/Lifecycle.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}

Scene::~Scene() {
  // Objects are destroyed through Lifecycle::DestroyScene; anything left is dropped without steps.
  _roots.clear();
  while (!_objects.empty()) _objects.pop_back();
  _systems.clear();
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent,
                                    const ComponentType* transformType) {
  GameObject* go = Lifecycle::NewGameObject(*this, std::move(name), parent, transformType);
  bool parentActive = parent ? parent->gameObject()->activeInHierarchy() : true;
  // A child of an inactive parent, or of a template, is returned without being activated.
  if (parentActive && !(parent && parent->gameObject()->isTemplate()))
    Lifecycle::ActivateHierarchy(go);
  return go;
}

GameObject* Scene::Find(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (Transform* r : _roots) {
    if (r->gameObject()->name() != head) continue;
    if (slash == std::string::npos) return r->gameObject();
    // A root with the right name but no such child doesn't end the search, as a later root may
    // share its name.
    if (Transform* t = r->Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

}  // namespace engine
