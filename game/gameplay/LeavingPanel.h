#pragma once

namespace game {

/// A panel that plays its way out before it goes (the UI's UIPanel implements it). Declared
/// here so the flock can hide its panels without knowing the interface's folder above it.
class LeavingPanel {
 public:
  virtual ~LeavingPanel() = default;
  /// Leaves (and deactivates the panel when done).
  virtual void Hide() = 0;
};

}  // namespace game
