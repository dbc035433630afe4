#pragma once

#include <string>

#include "engine/input/Replay.h"
#include "engine/platform/ChildProgram.h"
#include "engine/runtime/Engine.h"

namespace engine {
struct Options;
}

namespace game {

/// --autoplay: the bot plays this game. It starts its search beside the game (this program
/// again, headless, with --autoplay-planner) and plays what the search hands over, frame by
/// frame, through a replay: the same touches and keys a person would make. When the game
/// catches up with the search it waits for it. A run that reached the end quits after a short
/// look at it when headless (a window stays open); a search that gave up ends the run with an
/// error.
class AutoplayModule : public engine::EngineModule {
 public:
  explicit AutoplayModule(const engine::Options& o);
  void BeginFrame(uint64_t frameIndex) override;
  bool WantsQuit() const override { return _replay.quitReached() || _quit; }
  void Shutdown() override;

  /// Frames a finished headless level goes on for, so its end can be seen (and screenshot).
  static constexpr int64_t FRAMES_AFTER_END = 60;
  /// Every this many chambers entered, a log line says on which frame ("[bot] 300 chambers
  /// entered by frame 61234"): long runs (tools/soak.py) follow the run by it.
  static constexpr int CHAMBER_MARK_EVERY = 100;

 private:
  bool Start(std::string& error);
  void Take(const std::string& line);

  const engine::Options& _options;
  engine::ChildProgram _planner;
  engine::Replay _replay;
  bool _started = false;
  int64_t _until = 0;
  bool _done = false;
  bool _failed = false;
  bool _quit = false;
  /// The most path points a run keeps (a level has a few thousand; an endless run keeps its
  /// start, so a long one does not grow without end).
  static constexpr size_t MAX_PATH_POINTS = 40000;

  std::string _path;  ///< JSON list of the path so far
  size_t _pathPoints = 0;
  int _nextMark = CHAMBER_MARK_EVERY;
};

}  // namespace game
