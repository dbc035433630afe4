#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// Holds one SDL subsystem (SDL_INIT_VIDEO, ...) open for its lifetime; SDL counts the users,
/// so devices, input and audio each hold what they need.
class SdlSubsystem {
 public:
  explicit SdlSubsystem(uint32_t flags);
  SdlSubsystem(const SdlSubsystem&) = delete;
  SdlSubsystem& operator=(const SdlSubsystem&) = delete;
  ~SdlSubsystem();
  bool ok() const { return _ok; }
  /// SDL's message when the subsystem could not start.
  const std::string& error() const { return _error; }

 private:
  uint32_t _flags;
  bool _ok = false;
  std::string _error;
};

}  // namespace engine
