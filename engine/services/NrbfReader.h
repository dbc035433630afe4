#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/services/NrbfValue.h"

namespace engine {

/// Reads MS-NRBF bytes written by NrbfWriter (or by .NET for the same shapes) into the object
/// graph model. Made for untrusted files: it accepts only the record kinds the model can hold,
/// checks every length and count against the bytes left before allocating, bounds nesting,
/// object count and array slots, resolves references (forward ones too) after the last record,
/// rejects reference cycles, trailing bytes and a missing MessageEnd, and never throws.
class NrbfReader {
 public:
  struct Limits {
    int maxDepth = 32;                       ///< records nested in the stream or the graph
    size_t maxObjects = 65536;               ///< records of every kind, libraries included
    size_t maxMembers = 1024;                ///< members of one class
    size_t maxArraySlots = size_t{1} << 20;  ///< array slots in the stream, null runs included
    /// Rough bytes the resolved graph may take; bounds the copies made when many members
    /// share one string or array.
    size_t maxResolvedBytes = size_t{16} << 20;
  };

  /// The root record, or the first fault found (with its byte offset).
  static NrbfResult<NrbfRecordPtr> Read(std::span<const uint8_t> bytes);
  static NrbfResult<NrbfRecordPtr> Read(std::span<const uint8_t> bytes, const Limits& limits);
};

}  // namespace engine
