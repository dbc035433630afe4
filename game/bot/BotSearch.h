#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Replay.h"
#include "engine/platform/Branching.h"
#include "game/bot/BotAction.h"
#include "game/bot/BotObservation.h"

namespace game {

/// The bot's search, run by its coordinator over branches of the running game (see
/// engine::Branching): every state tried is a branch that stopped at the end of a step and
/// waits; the most promising one is told to branch once for each next step, and each new
/// branch plays its step and reports what happened. A branch that dies is dropped (a death
/// avoided); states met before are not tried again. Best first by the distance covered along
/// the chain, less a little for every second spent, so waiting is tried when walking on fails.
///
/// In the "stream" manner the start of the run is handed over (committed) once the search has
/// got two chambers past it, so a player can watch it while the search goes on; "whole" hands
/// over the whole run once it reached the end.
///
/// Branches of branches of branches grow slow to make (the system keeps a record per ancestor
/// for every memory area), so a state many steps below its base is made again before it gives
/// out steps: its base branches once more and replays the steps since (a few hundred frames),
/// and that copy becomes the base of what follows. In a long streamed run the copies' own line
/// grows as well: every so many chambers a branch made at the very start (the spare, branch 1)
/// plays the whole committed run again beside the search, and once it has caught up the search
/// starts afresh from it.
class BotSearch {
 public:
  struct Settings {
    int jobs = 1;               ///< branches playing at once
    double maxSeconds = 1800;   ///< gives up after this long
    bool stream = false;        ///< hand the run over as it becomes certain
    int targetChambers = 0;     ///< free mode: done after entering this many (0: never)
    int maxWaiting = 400;       ///< states kept waiting at most; the worst go first
    int visitsPerPlace = 2;     ///< how often one place (and orientation) may be tried
    int stepsBeforeCopy = 20;   ///< steps below its base after which a state is made again
    int refreshEvery = 40;      ///< stream: chambers after which the search starts afresh
    float secondWeight = 1.0f;  ///< distance a second of play is worth
    BotKeys keys;
  };

  /// What the search found, for the figures of a run.
  struct Figures {
    int64_t frames = 0;  ///< the frame the run finished on
    int turns = 0;
    int jumps = 0;
    int deathsAvoided = 0;    ///< deaths one step away from the run taken
    int64_t simulations = 0;  ///< steps played in all branches
    int64_t deaths = 0;       ///< branches that died
    double seconds = 0;
    int chambers = 0;   ///< chambers entered
    int refreshes = 0;  ///< times the search started afresh from a replayed run
  };

  /// Where the run goes as it becomes certain.
  struct Output {
    /// Events up to (not including) frame `until` are final.
    std::function<void(const std::vector<engine::Replay::Event>&, int64_t until)> commit;
    /// The ninja's path, point by point, as it becomes certain.
    std::function<void(const std::vector<engine::Vector2>&)> path;
    /// A line now and then on how it goes.
    std::function<void(const std::string&)> progress;
  };

  /// Frames a run that ends on entering a chamber must live on, hands off, after it: the game
  /// plays on past the end (a level's end stops it), and a run that leaves the ninja falling
  /// onto spikes has not got there without dying.
  static constexpr int FRAMES_ALIVE_AFTER_END = 90;

  /// How orders reach the branches and their reports come back; the real branches unless a
  /// test plays them itself.
  struct Link {
    std::function<bool(int branch, const std::string& line)> send = engine::Branching::Send;
    std::function<std::vector<engine::Branching::Message>(int timeoutMs)> receive =
        engine::Branching::Receive;
  };

  explicit BotSearch(Settings settings) : BotSearch(std::move(settings), Link()) {}
  BotSearch(Settings settings, Link link) : _s(std::move(settings)), _link(std::move(link)) {}

  /// Runs the search; branch 0 (the start) must exist and be about to report. True when a run
  /// reached the end; else `error` says why not. Commits everything before returning true.
  bool Run(const Output& out, Figures& figures, std::string& error);

 private:
  struct Node {
    int id = -1, parent = -1;
    BotAction action;
    bool hasAction = false;
    int64_t start = 0;
    int lastMove = 1;
    int turns = 0, jumps = 0, deadChildren = 0, depth = 0;
    int children = 0;  ///< records of its next steps still kept
    bool reported = false, waiting = false, doomed = false;
    bool alive = false;  ///< its branch waits for orders
    int base = 0;        ///< the state this one's branch was made again from (itself if so)
    int stepsFromBase = 0;
    int baseUsers = 0;  ///< states whose base this is
    bool copy = false;  ///< made again from its base, standing in for the state it copies
    /// Entered the chambers asked for; its one next step (hands off) shows whether it lives on.
    bool settling = false;
    int64_t finishedAt = -1;  ///< the frame its settling parent reached the end on
    size_t nextChoice = 0;
    BotObservation obs;
  };

  void Report(Node& node, const BotObservation& obs);
  bool NeedsBranch(const Node& n) const;
  void Release(int id);
  void Erase(int id);
  void MakeAgain(int id);
  double Priority(const Node& n) const;
  const std::vector<BotAction>& ChoicesFor(const Node& n) const;
  void Kill(int id);
  void Unlist(int id);
  bool IsDescendant(int id, int ancestor) const;
  void Commit(int upTo, const Output& out);
  void MaybeCommit(const Node& best, const Output& out);
  bool Expand(std::string& error);
  bool IsExpanding(int id) const;
  void MaybeRefresh();
  bool StartRefresh();
  bool Send(int branch, const std::string& line) { return _link.send(branch, line); }
  void FreshReported(const BotObservation& obs);
  std::string StepsText(size_t from) const;

  Settings _s;
  Link _link;
  std::unordered_map<int, Node> _nodes;
  std::multimap<double, int> _waiting;  ///< by priority, best last
  std::unordered_map<uint64_t, int> _visits;
  int _nextId = 1;
  int _inFlight = 0;
  std::vector<int> _expanding;  ///< states giving out their next steps, a few at once
  size_t _turn = 0;
  int _goal = -1;
  int _committed = 0;  ///< the node the run is certain up to
  int _committedChamber = -1;
  int64_t _committedFrame = 0;
  /// What the committed state carries on to a search started afresh: the state itself may be
  /// gone by then (every way on from it died, or its copy could not be made).
  int _committedLastMove = 1, _committedTurns = 0, _committedJumps = 0;
  int64_t _recoveredAt = -1;  ///< the committed frame the search last started again from
  int _bestChamber = -1;
  Figures _fig;
  int _committedDeathsAvoided = 0;
  /// The committed steps from the first frame on (a step's text and the frame it starts on).
  std::vector<std::pair<std::string, int64_t>> _history;
  static constexpr int SPARE = 1;  ///< the branch kept at the first frame
  bool _spareAlive = false;
  int _fresh = -1;            ///< the branch playing the committed run again, if any
  size_t _freshSteps = 0;     ///< how much of the history it plays
  int _refreshedChamber = 0;  ///< the chamber the search last started afresh at
  int _refreshes = 0;
};

}  // namespace game
