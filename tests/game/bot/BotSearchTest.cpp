// The bot's search driven through a small world of its own: branches are records here, not
// processes, so the order in which reports come back, and which branches fail, is the test's to
// choose.

#include "game/bot/BotSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <sstream>

namespace game {
namespace {

using Message = engine::Branching::Message;

/// A corridor: the ninja walks and jumps along x, ten cells to a chamber. A walk that ends on a
/// pit (every ninth cell from the fifth) dies; a jump flies over. It plays what the bot's branches
/// would: "E" makes a branch playing one step on, "R" one playing a list of steps up to a frame,
/// "Q" ends a branch.
class Corridor {
 public:
  struct Branch {
    bool placed = false, dead = false;
    float x = 0;
    int angle = 0;
    int64_t frame = 0;
  };

  /// Copies made again from a base (not the spare's replays) that end before they report: every
  /// `copyFailEvery`-th one (0: none).
  int copyFailEvery = 0;
  /// Receive rounds the spare's replays of the whole run take to report.
  int replayRounds = 0;
  int target = 0;         ///< chambers to enter
  float cells = 10;       ///< length of a chamber (a long jump crosses a short one whole)
  int wallChamber = 0;    ///< a chamber no one gets through, dying a little way in (0: none)
  int64_t lastFrame = 0;  ///< everyone still there dies after it (0: never)
  int copiesFailed = 0, replays = 0;

  Corridor() {
    _branches[0] = {};
    _branches[1] = {};
    Emit(0, Report(_branches[0]), 0);
    Emit(1, Report(_branches[1]), 0);  // the spare, kept at the first frame
  }

  BotSearch::Link Link() {
    return {[this](int b, const std::string& line) { return Send(b, line); },
            [this](int) { return Receive(); }};
  }

 private:
  std::map<int, Branch> _branches;
  struct Pending {
    int rounds;
    Message m;
  };
  std::deque<Pending> _pending;
  int _copies = 0;

  void Apply(Branch& b, const BotAction& a) const {
    if (b.dead) return;
    switch (a.kind) {
      case BotAction::Kind::Place:
        b.placed = true;
        b.x = 0;
        return;
      case BotAction::Kind::Walk:
      case BotAction::Kind::Jump:
        if (!b.placed) return;
        b.x = std::max(0.0f, b.x + a.direction * a.frames / 8.0f);
        if (a.kind == BotAction::Kind::Walk && static_cast<int>(b.x) % 9 == 5) b.dead = true;
        if (wallChamber > 0 && b.x >= (wallChamber + 0.5f) * cells) b.dead = true;
        return;
      case BotAction::Kind::Turn:
        b.angle += 90 * a.direction;
        return;
      case BotAction::Kind::Wait:
        return;
    }
  }

  std::string Report(const Branch& b) const {
    BotObservation o;
    o.frame = b.frame;
    o.inGame = true;
    o.placed = b.placed;
    o.dead = b.dead;
    o.position = {b.x, 0};
    o.chamber = b.placed ? static_cast<int>(b.x / cells) : -1;
    o.progress = b.placed ? b.x : -1.0e4f;
    o.score = std::max(0, o.chamber);
    o.angle = b.angle;
    o.grounded = true;
    o.complete = b.placed && o.chamber >= target;
    return "R " + o.ToJson();
  }

  void Emit(int branch, std::string line, int rounds, bool closed = false) {
    _pending.push_back({rounds, {branch, std::move(line), closed}});
  }

  bool Send(int branch, const std::string& line) {
    auto it = _branches.find(branch);
    if (it == _branches.end()) return false;
    if (line == "Q") {
      _branches.erase(it);
      Emit(branch, "", 0, true);
      return true;
    }
    std::istringstream words(line);
    std::string kind;
    int id = -1;
    words >> kind >> id;
    Branch b = it->second;
    if (kind == "E") {
      std::string step;
      words >> step;
      BotAction a;
      if (!BotAction::Decode(step, a)) return false;
      const int64_t start = b.frame;
      Apply(b, a);
      b.frame = start + a.Length(start);
      if (lastFrame > 0 && b.frame > lastFrame) b.dead = true;
      _branches[id] = b;
      Emit(id, Report(b), 0);
      return true;
    }
    int64_t until = 0;
    words >> until;
    for (std::string w; words >> w;) {
      BotAction a;
      if (!BotAction::Decode(w.substr(0, w.rfind('@')), a)) return false;
      Apply(b, a);
    }
    b.frame = until;
    if (lastFrame > 0 && b.frame > lastFrame) b.dead = true;
    _branches[id] = b;
    if (branch == 1) {
      ++replays;
      Emit(id, Report(b), replayRounds);
    } else if (copyFailEvery > 0 && ++_copies % copyFailEvery == 0) {
      ++copiesFailed;
      _branches.erase(id);
      Emit(id, "", 0, true);
    } else {
      Emit(id, Report(b), 0);
    }
    return true;
  }

  std::vector<Message> Receive() {
    std::vector<Message> out;
    std::deque<Pending> later;
    for (Pending& p : _pending) {
      if (p.rounds-- > 0)
        later.push_back(std::move(p));
      else
        out.push_back(std::move(p.m));
    }
    _pending = std::move(later);
    return out;
  }
};

struct Case {
  const char* name;
  int copyFailEvery, replayRounds, refreshEvery, stepsBeforeCopy, maxWaiting;
  float cells = 10;

  /// The corridor of the case, twelve chambers long.
  void Lay(Corridor& world) const {
    world.copyFailEvery = copyFailEvery;
    world.replayRounds = replayRounds;
    world.target = 12;
    world.cells = cells;
  }

  BotSearch::Settings Settings(const Corridor& world, double seconds) const {
    BotSearch::Settings s;
    s.jobs = 3;
    s.stream = true;
    s.targetChambers = world.target;
    s.refreshEvery = refreshEvery;
    s.stepsBeforeCopy = stepsBeforeCopy;
    s.maxWaiting = maxWaiting;
    s.maxSeconds = seconds;
    return s;
  }
};

// Streamed runs in which states are lost while the search goes on: copies that end before they
// report (the state the run is certain up to among them), replays of the whole run that come
// back while other states still wait, a search started afresh often.
TEST(BotSearchTest, AStreamedRunReachesTheEndWhateverStatesAreLostOnTheWay) {
  const Case cases[] = {
      {"nothing lost", 0, 0, 40, 20, 400},
      {"slow replays, fresh starts often", 0, 6, 1, 20, 400},
      {"every third copy lost", 3, 0, 40, 2, 400},
      {"copies lost, slow replays, few states kept", 2, 4, 2, 1, 12},
      {"every other copy lost, a fresh start at every chamber", 2, 3, 1, 1, 30},
      {"steps that cross whole chambers, copies lost", 2, 3, 1, 1, 400, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Corridor world;
    c.Lay(world);
    BotSearch search(c.Settings(world, 60), world.Link());

    std::vector<engine::Replay::Event> events;
    int64_t until = 0;
    BotSearch::Output out;
    out.commit = [&](const std::vector<engine::Replay::Event>& e, int64_t to) {
      for (const auto& ev : e) EXPECT_GE(ev.frame, until) << "an event before what was handed over";
      events.insert(events.end(), e.begin(), e.end());
      EXPECT_GE(to, until);
      until = to;
    };
    BotSearch::Figures f;
    std::string error;
    ASSERT_TRUE(search.Run(out, f, error)) << error;
    EXPECT_GE(f.chambers, world.target);
    EXPECT_FALSE(events.empty());
    if (c.copyFailEvery > 0) {
      EXPECT_GT(world.copiesFailed, 0);
    }
    if (c.refreshEvery <= 2) {
      EXPECT_GT(f.refreshes, 0);
    }
  }
}

TEST(BotSearchTest, ADeadEndEndsTheSearchWithTheChamberItGotTo) {
  // Past chamber 5 everyone dies, and so does anyone still there after a while. Whatever the run is
  // certain up to dies out with everything that went on from it while replays of the run are on
  // their way and others still wait; the search tries once more from a replay and then says where
  // it got stuck, rather than fail on what it lost.
  const Case cases[] = {
      {"replays on their way", 0, 5, 1, 20, 400},
      {"copies lost as well", 2, 5, 1, 2, 20},
      {"steps that cross whole chambers, copies lost", 2, 3, 1, 1, 400, 2},
      {"no replays", 0, 0, 0, 20, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Corridor world;
    c.Lay(world);
    world.wallChamber = 5;
    world.lastFrame = 1500;
    BotSearch search(c.Settings(world, 20), world.Link());
    BotSearch::Figures f;
    std::string error;
    EXPECT_FALSE(search.Run({}, f, error));
    EXPECT_EQ(error, "every way on from chamber 5 was tried");
  }
}

}  // namespace
}  // namespace game
