#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/NrbfValue.h"

namespace engine {

/// System.Collections.Generic.List`1 of a class, laid out as .NET lays it out: `_items` (an
/// array as long as the capacity, the unused slots null), `_size` and `_version`.
class NrbfList {
 public:
  /// The list's class name for elements of `elementClass` in `elementLibrary`.
  static std::string ClassName(std::string_view elementClass, std::string_view elementLibrary);
  /// The capacity .NET reaches by adding `size` items one by one to a new list (0, 4, 8, ...).
  static int32_t GrownCapacity(int32_t size);
  /// A list record holding `items`, padded with nulls up to GrownCapacity.
  static NrbfRecordPtr Make(const std::string& elementClass, const std::string& elementLibrary,
                            std::vector<NrbfRecordPtr> items, int32_t version);
  /// The first `_size` items (null entries kept), or none when the record is not a list of
  /// `elementClass` laid out as above (other class or members, a size outside the array).
  static std::optional<std::vector<NrbfRecordPtr>> Items(const NrbfRecord& list,
                                                         std::string_view elementClass);
};

}  // namespace engine
