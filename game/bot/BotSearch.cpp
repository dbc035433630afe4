#include "game/bot/BotSearch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>

namespace game {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Two seconds apart the world around a place has moved on (a crusher, a turret), so being there
// again later is worth a try of its own.
constexpr int64_t PLACE_TIME_FRAMES = 120;

}  // namespace

const std::vector<BotAction>& BotSearch::ChoicesFor(const Node& n) const {
  if (n.settling) {
    static const std::vector<BotAction> handsOff = [] {
      BotAction a;
      a.kind = BotAction::Kind::Wait;
      a.frames = FRAMES_ALIVE_AFTER_END;
      return std::vector<BotAction>{a};
    }();
    return handsOff;
  }
  return n.obs.placed ? BotAction::PlayChoices() : BotAction::PlacementChoices();
}

double BotSearch::Priority(const Node& n) const {
  // A run at the end is settled before anything else is tried.
  if (n.settling) return std::numeric_limits<double>::max();
  double p = n.obs.progress - _s.secondWeight * static_cast<double>(n.obs.frame) / 60.0;
  // A dizzy view cannot turn the world for a while: not a dead end, but slower.
  if (n.obs.nauseous) p -= 2.0;
  return p;
}

bool BotSearch::IsDescendant(int id, int ancestor) const {
  auto a = _nodes.find(ancestor);
  if (a == _nodes.end()) return false;
  const int depth = a->second.depth;
  while (id >= 0) {
    if (id == ancestor) return true;
    auto it = _nodes.find(id);
    if (it == _nodes.end() || it->second.depth <= depth) return false;
    id = it->second.parent;
  }
  return false;
}

bool BotSearch::IsExpanding(int id) const {
  return std::find(_expanding.begin(), _expanding.end(), id) != _expanding.end();
}

bool BotSearch::NeedsBranch(const Node& n) const {
  return n.waiting || IsExpanding(n.id) || (n.base == n.id && n.baseUsers > 0);
}

void BotSearch::Release(int id) {
  auto it = _nodes.find(id);
  if (it == _nodes.end()) return;
  Node& n = it->second;
  if (!n.alive || NeedsBranch(n)) return;
  Send(id, "Q");
  n.alive = false;
}

void BotSearch::Erase(int id) {
  auto it = _nodes.find(id);
  if (it == _nodes.end()) return;
  Node gone = it->second;
  if (gone.alive) Send(id, "Q");
  _nodes.erase(it);
  if (gone.base != id) {
    auto b = _nodes.find(gone.base);
    if (b != _nodes.end() && --b->second.baseUsers == 0) Release(gone.base);
  }
  auto p = _nodes.find(gone.parent);
  if (p == _nodes.end()) return;
  Node& up = p->second;
  --up.children;
  // A state whose every next step is gone and that waits for nothing leaves no trace either.
  if (up.children > 0 || up.waiting || !up.reported || IsExpanding(up.id) || up.id == _committed ||
      up.id == _goal || up.alive)
    return;
  Erase(up.id);
}

void BotSearch::Unlist(int id) {
  auto it = _nodes.find(id);
  if (it == _nodes.end() || !it->second.waiting) return;
  for (auto w = _waiting.begin(); w != _waiting.end(); ++w)
    if (w->second == id) {
      _waiting.erase(w);
      break;
    }
  it->second.waiting = false;
}

void BotSearch::Kill(int id) {
  Unlist(id);
  auto it = _nodes.find(id);
  if (it == _nodes.end()) return;
  if (it->second.alive) Send(id, "Q");
  it->second.alive = false;
  Erase(id);
}

void BotSearch::Report(Node& n, const BotObservation& obs) {
  n.reported = true;
  n.alive = true;
  if (n.id != _committed && !IsDescendant(n.id, _committed)) {
    Kill(n.id);
    return;
  }
  if (n.copy) {
    // The same state made again: it keeps what it stands for and waits to be expanded.
    std::vector<engine::Vector2> track = std::move(n.obs.track);
    n.obs = obs;
    n.obs.track = std::move(track);
    n.waiting = true;
    _waiting.insert({Priority(n), n.id});
    return;
  }
  n.obs = obs;
  auto p = _nodes.find(n.parent);
  Node* parent = p == _nodes.end() ? nullptr : &p->second;
  if (obs.dead) {
    ++_fig.deaths;
    if (parent) ++parent->deadChildren;
    Kill(n.id);
    return;
  }
  if (n.hasAction && !obs.placed) {
    Kill(n.id);
    return;
  }
  if (parent) {
    n.turns = parent->turns + (parent->obs.placed && obs.angle != parent->obs.angle ? 1 : 0);
    n.jumps = parent->jumps + (obs.jumped ? 1 : 0);
  }
  if (parent && parent->settling) {
    n.finishedAt = parent->obs.frame;
    _goal = n.id;
    return;
  }
  if (obs.complete) {
    if (_s.targetChambers <= 0) {
      _goal = n.id;
      return;
    }
    n.settling = true;
    n.waiting = true;
    _waiting.insert({Priority(n), n.id});
    return;
  }
  if (obs.placed) {
    const auto cell = [](float v) {
      return static_cast<uint64_t>(static_cast<int64_t>(std::floor(v / 0.5f)) & 0xFFFF);
    };
    const uint64_t quarter = static_cast<uint64_t>(((obs.angle / 90) % 4 + 4) % 4);
    const uint64_t key = (static_cast<uint64_t>(obs.chamber & 0xFFFF) << 48) |
                         (cell(obs.position.x) << 32) | (cell(obs.position.y) << 16) |
                         (quarter << 14) | (obs.grounded ? 1u << 13 : 0u) |
                         static_cast<uint64_t>((obs.frame / PLACE_TIME_FRAMES) & 0x1FFF);
    if (++_visits[key] > _s.visitsPerPlace) {
      Kill(n.id);
      return;
    }
  }
  n.waiting = true;
  _waiting.insert({Priority(n), n.id});
  // The worst go first, but never the state the run is certain up to.
  while (static_cast<int>(_waiting.size()) > _s.maxWaiting) {
    auto worst = _waiting.begin();
    if (worst->second == _committed && std::next(worst) != _waiting.end()) ++worst;
    Kill(worst->second);
  }
  if (obs.chamber > _bestChamber) _bestChamber = obs.chamber;
}

void BotSearch::Commit(int upTo, const Output& out) {
  std::vector<int> path;
  for (int id = upTo; id >= 0 && id != _committed;) {
    path.push_back(id);
    auto it = _nodes.find(id);
    if (it == _nodes.end()) break;
    id = it->second.parent;
  }
  std::vector<engine::Replay::Event> events;
  std::vector<engine::Vector2> points;
  int previous = _committed;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    const Node& n = _nodes.at(*it);
    const Node* before = _nodes.count(previous) ? &_nodes.at(previous) : nullptr;
    if (before) _committedDeathsAvoided += before->deadChildren;
    n.action.AppendEvents(n.start, before ? before->lastMove : 1, _s.keys, events);
    if (n.hasAction) _history.push_back({n.action.Encode(), n.start});
    points.insert(points.end(), n.obs.track.begin(), n.obs.track.end());
    points.push_back(n.obs.position);
    previous = *it;
  }
  const Node& last = _nodes.at(upTo);
  _committed = upTo;
  _committedChamber = last.obs.chamber;
  _committedFrame = last.obs.frame;
  _committedLastMove = last.lastMove;
  _committedTurns = last.turns;
  _committedJumps = last.jumps;
  if (out.commit) out.commit(events, _committedFrame);
  if (out.path && !points.empty()) out.path(points);

  // Whatever does not go on from the committed state can no longer be part of the run; only
  // the bases the states that do go on were made from are kept, with the steps from them to the
  // committed state (a copy is made by playing those again).
  std::unordered_set<int> bases;
  for (const auto& [id, n] : _nodes)
    if (id == upTo || IsDescendant(id, upTo)) bases.insert(n.base);
  std::unordered_set<int> keep;
  int farthest = upTo;
  for (int id = upTo; id >= 0;) {
    auto it = _nodes.find(id);
    if (it == _nodes.end()) break;
    if (bases.count(id)) farthest = id;
    id = it->second.parent;
  }
  for (int id = upTo; id >= 0;) {
    keep.insert(id);
    if (id == farthest) break;
    id = _nodes.at(id).parent;
  }
  std::vector<int> gone;
  for (const auto& [id, n] : _nodes)
    if (!keep.count(id) && !IsDescendant(id, upTo)) gone.push_back(id);
  for (int id : gone) {
    auto it = _nodes.find(id);
    if (it == _nodes.end()) continue;
    Node& n = it->second;
    if (!n.reported) {
      n.doomed = true;  // told to end when it reports
      continue;
    }
    Unlist(id);
    if (IsExpanding(id)) std::erase(_expanding, id);
    if (n.alive) Send(id, "Q");
    _nodes.erase(it);
  }
  _nodes.at(farthest).parent = -1;
  for (auto& [id, n] : _nodes) {
    if (bases.count(id)) n.baseUsers = 0;
    // The kept steps above the committed state each lead to one kept state.
    if (keep.count(id) && id != upTo) n.children = 1;
  }
  for (const auto& [id, n] : _nodes)
    if (n.base != id && _nodes.count(n.base)) ++_nodes.at(n.base).baseUsers;
  // A state above the committed one only makes copies now, while anything is made from it.
  for (int id : keep) {
    if (id == upTo) continue;
    Unlist(id);
    std::erase(_expanding, id);
    Node& n = _nodes.at(id);
    if (n.alive && !NeedsBranch(n)) {
      Send(id, "Q");
      n.alive = false;
    }
  }
}

void BotSearch::MaybeCommit(const Node& best, const Output& out) {
  if (best.obs.chamber < _committedChamber + 2) return;
  // The earliest state of its run inside the chamber after the committed one.
  int target = -1;
  for (int id = best.id; id >= 0 && id != _committed;) {
    auto it = _nodes.find(id);
    if (it == _nodes.end()) return;
    if (it->second.obs.chamber >= _committedChamber + 1) target = id;
    id = it->second.parent;
  }
  if (target >= 0) {
    Commit(target, out);
    MaybeRefresh();
  }
}

std::string BotSearch::StepsText(size_t from) const {
  std::string out;
  for (size_t i = from; i < _history.size(); ++i)
    out += " " + _history[i].first + "@" + std::to_string(_history[i].second);
  return out;
}

void BotSearch::MaybeRefresh() {
  if (!_s.stream || _s.refreshEvery <= 0 || _fresh >= 0 || !_spareAlive) return;
  if (_committedChamber - _refreshedChamber < _s.refreshEvery) return;
  StartRefresh();
}

bool BotSearch::StartRefresh() {
  if (!_s.stream || _fresh >= 0 || !_spareAlive) return false;
  const int id = _nextId++;
  // The spare stands on the first frame: its new branch plays everything committed so far.
  if (!Send(SPARE,
            "R " + std::to_string(id) + " " + std::to_string(_committedFrame) + StepsText(0))) {
    _spareAlive = false;
    return false;
  }
  _fresh = id;
  _freshSteps = _history.size();
  ++_inFlight;
  return true;
}

void BotSearch::FreshReported(const BotObservation& obs) {
  --_inFlight;
  const int fresh = _fresh;
  _fresh = -1;
  if (obs.frame != _committedFrame) {
    // The run went on while it played: it plays on from where it is to the latest commit.
    const int id = _nextId++;
    if (obs.frame < _committedFrame &&
        Send(fresh, "R " + std::to_string(id) + " " + std::to_string(_committedFrame) +
                        StepsText(_freshSteps))) {
      _fresh = id;
      _freshSteps = _history.size();
      ++_inFlight;
    }
    Send(fresh, "Q");
    return;
  }
  // Caught up: the search starts afresh from the replayed state, everything else ends. What is
  // still on its way is let go when it reports.
  if (auto was = _nodes.find(_committed); was != _nodes.end())
    _committedDeathsAvoided += was->second.deadChildren;
  for (auto& [id, n] : _nodes)
    if (n.alive) Send(id, "Q");
  _nodes.clear();
  _waiting.clear();
  _expanding.clear();
  _visits.clear();
  _inFlight = _fresh >= 0 ? 1 : 0;
  Node root;
  root.id = fresh;
  root.base = fresh;
  root.obs = obs;
  root.obs.track.clear();
  root.reported = root.alive = root.waiting = true;
  root.lastMove = _committedLastMove;
  root.turns = _committedTurns;
  root.jumps = _committedJumps;
  _nodes[fresh] = root;
  _waiting.insert({Priority(root), fresh});
  _committed = fresh;
  _refreshedChamber = _committedChamber;
  ++_refreshes;
}

void BotSearch::MakeAgain(int id) {
  Node& n = _nodes.at(id);
  const int base = n.base;
  // The steps from the base to the state, in order.
  std::vector<const Node*> steps;
  for (int at = id; at != base;) {
    const Node& s = _nodes.at(at);
    steps.push_back(&s);
    at = s.parent;
  }
  std::string order = "R " + std::to_string(_nextId) + " " + std::to_string(n.obs.frame);
  for (auto it = steps.rbegin(); it != steps.rend(); ++it)
    order += " " + (*it)->action.Encode() + "@" + std::to_string((*it)->start);
  if (!Send(base, order)) {
    _expanding.push_back(id);  // the base is gone: it is expanded where it is
    return;
  }
  Node copy = n;
  copy.id = _nextId++;
  copy.copy = true;
  copy.reported = copy.waiting = copy.alive = false;
  copy.base = copy.id;
  copy.stepsFromBase = 0;
  copy.baseUsers = 0;
  copy.children = 0;
  copy.nextChoice = 0;
  // The copy takes the state's place below its parent.
  ++_inFlight;
  Node original = n;
  if (original.alive) Send(id, "Q");
  _nodes.erase(id);
  _nodes[copy.id] = copy;
  // A streamed run may commit a state still waiting (one step that crossed a whole chamber);
  // the run is then certain up to its copy.
  if (_committed == id) _committed = copy.id;
  auto b = _nodes.find(base);
  if (b != _nodes.end() && --b->second.baseUsers == 0) Release(base);
}

bool BotSearch::Expand(std::string& error) {
  // Several states give out steps in turn, so that their branches are made side by side.
  const size_t most = static_cast<size_t>(std::max(1, _s.jobs));
  while (_inFlight < _s.jobs) {
    for (size_t i = 0; i < _expanding.size();) {
      auto it = _nodes.find(_expanding[i]);
      if (it != _nodes.end() && it->second.nextChoice < ChoicesFor(it->second).size()) {
        ++i;
        continue;
      }
      const int done = _expanding[i];
      _expanding.erase(_expanding.begin() + static_cast<ptrdiff_t>(i));
      if (it == _nodes.end()) continue;
      Release(done);
      auto still = _nodes.find(done);
      if (still != _nodes.end() && still->second.children == 0 && !still->second.alive) Erase(done);
    }
    if (_expanding.size() < most && !_waiting.empty()) {
      auto best = std::prev(_waiting.end());
      const int id = best->second;
      _waiting.erase(best);
      Node& n = _nodes.at(id);
      n.waiting = false;
      if (n.stepsFromBase >= _s.stepsBeforeCopy && _nodes.count(n.base) &&
          _nodes.at(n.base).alive) {
        MakeAgain(id);
        continue;
      }
      _expanding.push_back(id);
      continue;
    }
    if (_expanding.empty()) break;
    Node& e = _nodes.at(_expanding[_turn++ % _expanding.size()]);
    const auto& choices = ChoicesFor(e);
    const BotAction a = choices[e.nextChoice++];
    Node c;
    c.id = _nextId++;
    c.parent = e.id;
    c.action = a;
    c.hasAction = true;
    c.start = e.obs.frame;
    c.lastMove = a.LastMoveAfter(e.lastMove);
    c.depth = e.depth + 1;
    c.base = e.base == e.id ? e.id : e.base;
    c.stepsFromBase = e.base == e.id ? 1 : e.stepsFromBase + 1;
    if (!Send(e.id, "E " + std::to_string(c.id) + " " + a.Encode())) {
      e.nextChoice = choices.size();
      e.alive = false;
      continue;
    }
    _nodes[c.id] = c;
    ++e.children;
    if (auto b = _nodes.find(c.base); b != _nodes.end()) ++b->second.baseUsers;
    ++_inFlight;
  }
  if (_inFlight == 0 && _expanding.empty() && _waiting.empty()) {
    // Nothing goes on from the state the run is certain up to: every way on from it died, some
    // perhaps only pruned as places met before, or the copy standing in for it ended first. A
    // search started afresh from the committed run played anew tries again, once for each
    // commit, so that a true dead end still ends.
    if (_recoveredAt != _committedFrame && StartRefresh()) {
      _recoveredAt = _committedFrame;
      return true;
    }
    error = "every way on from chamber " + std::to_string(_bestChamber) + " was tried";
    return false;
  }
  return true;
}

bool BotSearch::Run(const Output& out, Figures& figures, std::string& error) {
  const auto started = Clock::now();
  Node root;
  root.id = 0;
  root.base = 0;
  _nodes[0] = root;
  _inFlight = 1;
  _committed = 0;
  _nextId = 2;  // 0 is the start, 1 the spare
  double lastLine = 0;
  bool ok = true;
  while (_goal < 0) {
    const double elapsed = Since(started);
    if (elapsed > _s.maxSeconds) {
      error = "no way past chamber " + std::to_string(_bestChamber) + " found in " +
              std::to_string(static_cast<int>(_s.maxSeconds / 60)) + " minutes";
      ok = false;
      break;
    }
    if (!Expand(error)) {
      ok = false;
      break;
    }
    for (engine::Branching::Message& m : _link.receive(200)) {
      if (m.branch == SPARE) {
        _spareAlive = !m.closed;
        continue;
      }
      if (m.branch == _fresh) {
        BotObservation obs;
        if (m.closed || m.line.rfind("R ", 0) != 0 ||
            !BotObservation::FromJson(m.line.substr(2), obs)) {
          --_inFlight;
          _fresh = -1;
          _refreshedChamber = _committedChamber;  // not again at once
          continue;
        }
        FreshReported(obs);
        continue;
      }
      auto it = _nodes.find(m.branch);
      if (m.closed) {
        // A branch that ended before reporting took its step with it (it could not branch).
        if (it != _nodes.end()) {
          it->second.alive = false;
          if (!it->second.reported) {
            --_inFlight;
            it->second.reported = true;
            Kill(m.branch);
          }
        }
        continue;
      }
      if (it == _nodes.end()) {
        Send(m.branch, "Q");
        continue;
      }
      Node& n = it->second;
      BotObservation obs;
      if (n.reported || m.line.rfind("R ", 0) != 0 ||
          !BotObservation::FromJson(m.line.substr(2), obs)) {
        if (!n.reported) --_inFlight;
        n.reported = n.alive = true;
        Kill(n.id);
        continue;
      }
      --_inFlight;
      ++_fig.simulations;
      if (n.doomed) {
        n.reported = n.alive = true;
        Kill(n.id);
        continue;
      }
      const int id = n.id;
      Report(n, obs);
      if (_goal >= 0) break;
      auto still = _nodes.find(id);
      if (_s.stream && still != _nodes.end() && still->second.waiting)
        MaybeCommit(still->second, out);
    }
    if (out.progress && elapsed - lastLine >= 1.0) {
      lastLine = elapsed;
      char line[200];
      int alive = 0;
      for (const auto& [id, n] : _nodes) alive += n.alive ? 1 : 0;
      std::snprintf(line, sizeof line,
                    "chamber %d, %lld steps tried, %lld deaths, %d states kept, %d branches, "
                    "%.0f s",
                    _bestChamber, static_cast<long long>(_fig.simulations),
                    static_cast<long long>(_fig.deaths), static_cast<int>(_nodes.size()), alive,
                    elapsed);
      out.progress(line);
    }
  }
  if (ok && _goal >= 0) {
    const Node goal = _nodes.at(_goal);
    Commit(_goal, out);
    _fig.frames = goal.finishedAt >= 0 ? goal.finishedAt : goal.obs.frame;
    _fig.turns = goal.turns;
    _fig.jumps = goal.jumps;
    _fig.chambers = goal.obs.score;
  }
  _fig.deathsAvoided = _committedDeathsAvoided;
  _fig.refreshes = _refreshes;
  _fig.seconds = Since(started);
  figures = _fig;
  return ok;
}

}  // namespace game
