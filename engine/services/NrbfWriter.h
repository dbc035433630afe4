#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/services/NrbfValue.h"

namespace engine {

/// Serializes an object graph to MS-NRBF bytes the way .NET's BinaryFormatter lays them out:
/// the standard header, one id counter for objects, strings and libraries, records in
/// breadth-first order, ClassWithId for repeated classes, boxed primitives as
/// MemberPrimitiveTyped, null runs in arrays, and MessageEnd. A record reached twice (the same
/// NrbfRecordPtr) is written once and referenced; arrays and strings are written per member.
class NrbfWriter {
 public:
  /// The bytes of the graph rooted at `root`, or an error when a member's value does not fit
  /// its declared type (or one class appears with two different layouts).
  static NrbfResult<std::vector<uint8_t>> Write(const NrbfRecord& root);
  /// Same, into `out` (replaced), so a caller can reuse its buffer; false with `error` set
  /// (when given) on failure.
  static bool Write(const NrbfRecord& root, std::vector<uint8_t>& out, std::string* error);
};

}  // namespace engine
