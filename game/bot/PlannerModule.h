#pragma once

#include <string>
#include <vector>

#include "engine/input/Replay.h"
#include "engine/runtime/Engine.h"
#include "game/bot/BotAction.h"
#include "game/bot/BotSearch.h"
#include "game/bot/RouteMap.h"

namespace engine {
struct Options;
}

namespace game {

/// The bot's search process (--autoplay-planner, started by --autoplay): before its first frame
/// it opens the branch hub, makes the first branch and runs the search (BotSearch), writing the
/// run to standard output as it becomes certain, one JSON line each:
///   {"events": [...], "until": F}   events of the run; everything before frame F is final
///   {"path": [[x, y], ...]}         where the ninja goes, as far as certain
///   {"done": {figures}}             the run reached the end
///   {"failed": "why"}               the search gave up
/// In every branch it plays the step it was given through a replay of its own, then reports
/// what happened and waits to be told what next.
class PlannerModule : public engine::EngineModule {
 public:
  explicit PlannerModule(const engine::Options& o);
  void BeginFrame(uint64_t frameIndex) override;
  bool WantsQuit() const override { return _finished; }

 private:
  void Coordinate();
  void BranchStep(uint64_t frame);

  BotSearch::Settings _settings;
  int _targetChambers = 0;
  bool _started = false;
  bool _finished = false;
  // A branch's own play.
  engine::Replay _replay;
  RouteMap _map;
  int64_t _stepEnd = 0;
  int64_t _stepStart = 0;
  int _lastMove = 1;
  bool _jumpStep = false;
  bool _jumped = false;
  std::vector<engine::Vector2> _track;
};

}  // namespace game
