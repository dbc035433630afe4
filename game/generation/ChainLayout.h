#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "game/Enums.h"
#include "game/generation/ChamberManager.h"

namespace game {

/// Lays out a chamber chain headless from the game's chamber-manager setup, for tools that
/// print or draw it: the first batch as the game scene makes it, then (optionally) streaming
/// by entering chamber after chamber, as the flock would.
class ChainLayout {
 public:
  struct Settings {
    /// 1..100 lays out that level (needs the level catalogue); 0 is free mode.
    int level = 0;
    /// Free mode: the layout generator's state as JSON; empty is a fresh one.
    std::string seedJson;
    /// Stream until this many chambers were spawned; below 0 only the first batch.
    int chambers = -1;
    /// Scene file holding the ChamberManager object, under assets/.
    std::string setupPath = "scenes/parts/chamber_manager.json";
  };

  /// One spawned chamber or cap, in spawn order.
  struct Entry {
    /// Chain number; -1 for a cap.
    int number = -1;
    ChamberManager::Choice choice = ChamberManager::Choice::Continuous;
    const Chamber* chamberTemplate = nullptr;
    std::string templateName;
    bool entranceIsA = true;
    QuarterlyRotation rotation = QuarterlyRotation::RotationNone;
    engine::Vector2 position;
    engine::Bounds bounds;
    engine::Vector2 entrancePoint, exitPoint;
    Direction entranceDirection = Direction::Left, exitDirection = Direction::Right;
    /// The chamber copy while it exists (tools read its shapes in the callback).
    const Chamber* copy = nullptr;
  };

  /// How hard the layout had to work.
  struct Stats {
    int batches = 0;
    int totalReplans = 0;
    /// Most re-plans of one batch.
    int maxReplans = 0;
  };

  /// Runs the layout, calling `onEntry` for every spawned chamber and cap. Returns false with
  /// a one-line `error` for bad settings or a setup that cannot be loaded. Leaves the scene
  /// loaded; the caller tears the engine down.
  static bool Run(const Settings& settings, const std::function<void(const Entry&)>& onEntry,
                  std::string& error, Stats* stats = nullptr);

  /// The JSON line of an entry (number, template, type, entranceIsA, rotation, position,
  /// bounds, entrance, exit).
  static std::string ToJsonLine(const Entry& e);
};

}  // namespace game
