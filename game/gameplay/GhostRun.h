#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Replay.h"

namespace game {

/// The best run of a level, kept as a replay in the data folder ("ghost_007.json"): the input
/// of the run from the level's first frame on (as a run started with --level N has it), and
/// the ninja's track through it, which the ghost follows when the level is played again.
///
///   {"events": [...], "ghost": {"level": 7, "seconds": 41.2, "sprites": ["art/..."],
///    "track": [[t, x, y, angle, flip, sprite], ...]}}
///
/// t is game time since the level's start, x and y world units, angle the ninja's roll in
/// degrees, flip 1 when it faces left, sprite an index into "sprites".
class GhostRun {
 public:
  struct Point {
    float t = 0;
    engine::Vector2 position;
    float angleDeg = 0;
    bool flipX = false;
    int sprite = -1;
  };

  int level = 0;
  float seconds = 0;  ///< game time from the level's start to its completion
  std::vector<std::string> sprites;
  std::vector<Point> track;
  std::vector<engine::Replay::Event> events;

  /// Longest track a file may hold (a run of over an hour at 30 points a second).
  static constexpr size_t MAX_POINTS = 120000;

  /// "ghost_007.json"
  static std::string FileName(int level);
  /// The file in the data folder.
  static std::string PathFor(int level);

  /// The sprite's index in `sprites`, added when new.
  int SpriteIndex(const std::string& name);
  std::string ToText() const;
  /// Reads a ghost file of `expectedLevel`; false with a short `error` when it is damaged
  /// (not JSON, another level, a track out of order, a sprite outside the game's art).
  static bool FromText(const std::string& text, int expectedLevel, GhostRun& out,
                       std::string& error);
  /// Where the ghost is at game time `t`, between the two points around it; false before the
  /// track starts and after it ends.
  bool At(float t, Point& out) const;
};

}  // namespace game
