/*
 * Builds and recognises the record form of a generic .NET list. Make and Items mirror each other:
 * both depend on the same member order and on ClassName for the exact type name, so a change to
 * one must be matched in the other.
 */
#include "engine/services/NrbfList.h"

#include <limits>

namespace engine {

std::string NrbfList::ClassName(std::string_view elementClass, std::string_view elementLibrary) {
  std::string name = "System.Collections.Generic.List`1[[";
  name += elementClass;
  name += ", ";
  name += elementLibrary;
  name += "]]";
  return name;
}

int32_t NrbfList::GrownCapacity(int32_t size) {
  if (size <= 0) return 0;
  // Doubles from 4 until the size fits: 5 items give 8, and 9 give 16. The 64-bit type lets the
  // doubling pass the int32 range without overflow.
  int64_t capacity = 4;
  while (capacity < size) capacity *= 2;
  // Past 2^30 doubling would overflow; .NET then grows to the exact size.
  return capacity > std::numeric_limits<int32_t>::max() ? size : static_cast<int32_t>(capacity);
}

NrbfRecordPtr NrbfList::Make(const std::string& elementClass, const std::string& elementLibrary,
                             std::vector<NrbfRecordPtr> items, int32_t version) {
  // Taken before the resize, which pads with null pointers; afterwards the real count would be
  // lost.
  auto size = static_cast<int32_t>(items.size());
  items.resize(static_cast<size_t>(GrownCapacity(size)));
  auto list = std::make_shared<NrbfRecord>();
  list->className = ClassName(elementClass, elementLibrary);
  list->Add("_items", NrbfType::ClassArray, std::move(items), elementClass, elementLibrary)
      .Add("_size", NrbfType::Int32, size)
      .Add("_version", NrbfType::Int32, version);
  return list;
}

std::optional<std::vector<NrbfRecordPtr>> NrbfList::Items(const NrbfRecord& list,
                                                          std::string_view elementClass) {
  if (!list.libraryName.empty() || list.members.size() != 3) return std::nullopt;
  const NrbfMember& items = list.members[0];
  const NrbfMember& size = list.members[1];
  const NrbfMember& version = list.members[2];
  if (items.name != "_items" || items.type != NrbfType::ClassArray ||
      items.className != elementClass || size.name != "_size" || size.type != NrbfType::Int32 ||
      version.name != "_version" || version.type != NrbfType::Int32)
    return std::nullopt;
  // The member type carries the element library, so the expected list name can be rebuilt without
  // the caller passing the library.
  if (list.className != ClassName(elementClass, items.libraryName)) return std::nullopt;
  const auto* array = std::get_if<std::vector<NrbfRecordPtr>>(&items.value);
  const auto* count = std::get_if<int32_t>(&size.value);
  // The count comes from the record, so it is checked against the array before it bounds the copy.
  if (!array || !count || *count < 0 || static_cast<size_t>(*count) > array->size())
    return std::nullopt;
  return std::vector<NrbfRecordPtr>(array->begin(), array->begin() + *count);
}

}  // namespace engine
