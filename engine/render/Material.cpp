/*
 * Hands out materials by name: a name ending in .json goes to the asset database, while others are
 * created once in a process-wide map and shared by later callers.
 */
#include "engine/render/Material.h"

#include "engine/core/AssetDatabase.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<Material>>& Shared() {
  static std::map<std::string, std::shared_ptr<Material>> shared;
  return shared;
}
}  // namespace

Material::Material(std::string name) : _name(std::move(name)) {
  _colors[COLOR] = Color::white();
}

std::shared_ptr<Material> Material::Get(const std::string& name) {
  if (name.ends_with(".json")) return AssetDatabase::Load<Material>(name);
  auto& shared = Shared();
  auto it = shared.find(name);
  if (it != shared.end()) return it->second;
  auto m = std::make_shared<Material>(name);
  shared[name] = m;
  return m;
}

void Material::ClearShared() {
  // Callers still holding a material keep it alive, but the next Get of that name makes a new one.
  Shared().clear();
}

Color Material::GetColor(const std::string& property) const {
  auto it = _colors.find(property);
  return it == _colors.end() ? Color::white() : it->second;
}

}  // namespace engine
