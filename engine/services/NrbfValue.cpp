/*
 * Looks up and appends record members in insertion order, without rejecting a duplicate name.
 */
#include "engine/services/NrbfValue.h"

namespace engine {

const NrbfMember* NrbfRecord::Find(std::string_view name) const {
  for (const NrbfMember& m : members)
    if (m.name == name) return &m;
  return nullptr;
}

NrbfMember* NrbfRecord::Find(std::string_view name) {
  for (NrbfMember& m : members)
    if (m.name == name) return &m;
  return nullptr;
}

NrbfRecord& NrbfRecord::Add(std::string name, NrbfType type, NrbfValue value, std::string className,
                            std::string libraryName) {
  // Growing the vector may move its elements, so a pointer obtained earlier from Find must not be
  // used after this.
  members.push_back(NrbfMember{std::move(name), type, std::move(className), std::move(libraryName),
                               std::move(value)});
  return *this;
}

}  // namespace engine
