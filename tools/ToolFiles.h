#pragma once

// The content tools' one way to read a file whole (through the engine's file service, capped).

#include <string>

#include "engine/platform/FileService.h"

namespace tools {

/// The whole file at `path` within `maxBytes`; false with the reason in `error` (when given).
inline bool ReadWholeFile(const std::string& path, std::string& out, std::string* error = nullptr,
                          size_t maxBytes = engine::FileService::MAX_DOCUMENT_BYTES) {
  engine::FileReadResult r = engine::FileService::ReadWhole(path, maxBytes);
  out = std::move(r.data);
  if (error) *error = r.error;
  return r.ok();
}

}  // namespace tools
