/*
 * Keeps component types in one map by name, shared by Register, Find and All.
 */
#include "engine/core/Reflection.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, const ComponentType*>& Types() {
  // Built on first use, so static initialisers may register too.
  static std::map<std::string, const ComponentType*> types;
  return types;
}
}  // namespace

bool ComponentRegistry::Register(const ComponentType* type) {
  // Only the pointer is kept, so the record must outlive its entry.
  return Types().emplace(type->name, type).second;
}

const ComponentType* ComponentRegistry::Find(const std::string& name) {
  auto& t = Types();
  auto it = t.find(name);
  return it == t.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::All() {
  std::vector<const ComponentType*> out;
  for (auto& [n, t] : Types()) out.push_back(t);
  return out;
}

}  // namespace engine
