#include "game/bot/BotSearch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/platform/Branching.h"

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
  return n.obs.placed ? BotAction::PlayChoices() : BotAction::PlacementChoices();
}

double BotSearch::Priority(const Node& n) const {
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

void BotSearch::Forget(int id) {
  auto it = _nodes.find(id);
  if (it == _nodes.end()) return;
  const int parent = it->second.parent;
  _nodes.erase(it);
  auto p = _nodes.find(parent);
  if (p == _nodes.end()) return;
  Node& up = p->second;
  --up.children;
  // A state whose every next step is gone and that waits for nothing leaves no trace either.
  if (up.children > 0 || up.waiting || !up.reported || IsExpanding(up.id) || up.id == _committed ||
      up.id == _goal)
    return;
  Forget(up.id);
}

void BotSearch::Kill(int id) {
  auto it = _nodes.find(id);
  if (it == _nodes.end()) return;
  Node& n = it->second;
  if (n.waiting) {
    for (auto w = _waiting.begin(); w != _waiting.end(); ++w)
      if (w->second == id) {
        _waiting.erase(w);
        break;
      }
    n.waiting = false;
  }
  engine::Branching::Send(id, "Q");
  Forget(id);
}

void BotSearch::Report(Node& n, const BotObservation& obs) {
  n.obs = obs;
  n.reported = true;
  if (n.id != _committed && !IsDescendant(n.id, _committed)) {
    Kill(n.id);
    return;
  }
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
    n.jumps = parent->jumps + (n.action.kind == BotAction::Kind::Jump ? 1 : 0);
  }
  if (obs.complete) {
    _goal = n.id;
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
  while (static_cast<int>(_waiting.size()) > _s.maxWaiting) Kill(_waiting.begin()->second);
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
    points.insert(points.end(), n.obs.track.begin(), n.obs.track.end());
    points.push_back(n.obs.position);
    previous = *it;
  }
  const Node& last = _nodes.at(upTo);
  _committed = upTo;
  _committedChamber = last.obs.chamber;
  _committedFrame = last.obs.frame;
  if (out.commit) out.commit(events, _committedFrame);
  if (out.path && !points.empty()) out.path(points);

  // Whatever does not go on from the committed state can no longer be part of the run.
  std::vector<int> gone;
  for (const auto& [id, n] : _nodes)
    if (id != upTo && !IsDescendant(id, upTo)) gone.push_back(id);
  for (int id : gone) {
    auto it = _nodes.find(id);
    if (it == _nodes.end()) continue;
    Node& n = it->second;
    if (!n.reported) {
      n.doomed = true;  // told to end when it reports
      continue;
    }
    const bool expanding = IsExpanding(id);
    if (n.waiting || expanding) engine::Branching::Send(id, "Q");
    if (n.waiting) {
      for (auto w = _waiting.begin(); w != _waiting.end(); ++w)
        if (w->second == id) {
          _waiting.erase(w);
          break;
        }
    }
    if (expanding) std::erase(_expanding, id);
    _nodes.erase(it);
  }
  _nodes.at(upTo).parent = -1;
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
  if (target >= 0) Commit(target, out);
}

bool BotSearch::IsExpanding(int id) const {
  return std::find(_expanding.begin(), _expanding.end(), id) != _expanding.end();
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
      engine::Branching::Send(done, "Q");
      if (it->second.children == 0) Forget(done);
    }
    if (_expanding.size() < most && !_waiting.empty()) {
      auto best = std::prev(_waiting.end());
      _expanding.push_back(best->second);
      _waiting.erase(best);
      _nodes.at(_expanding.back()).waiting = false;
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
    _nodes[c.id] = c;
    ++e.children;
    if (!engine::Branching::Send(e.id, "E " + std::to_string(c.id) + " " + a.Encode())) {
      _nodes.erase(c.id);
      --e.children;
      e.nextChoice = choices.size();
      continue;
    }
    ++_inFlight;
  }
  if (_inFlight == 0 && _expanding.empty() && _waiting.empty()) {
    error = "every way on from chamber " + std::to_string(_bestChamber) + " was tried";
    return false;
  }
  return true;
}

bool BotSearch::Run(const Output& out, Figures& figures, std::string& error) {
  const auto started = Clock::now();
  Node root;
  root.id = 0;
  _nodes[0] = root;
  _inFlight = 1;
  _committed = 0;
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
    for (engine::Branching::Message& m : engine::Branching::Receive(200)) {
      auto it = _nodes.find(m.branch);
      if (m.closed) {
        // A branch that ended before reporting took its step with it (it could not branch).
        if (it != _nodes.end() && !it->second.reported) {
          --_inFlight;
          Forget(m.branch);
        }
        continue;
      }
      if (it == _nodes.end()) {
        engine::Branching::Send(m.branch, "Q");
        continue;
      }
      Node& n = it->second;
      BotObservation obs;
      if (n.reported || m.line.rfind("R ", 0) != 0 ||
          !BotObservation::FromJson(m.line.substr(2), obs)) {
        if (!n.reported) --_inFlight;
        Kill(n.id);
        continue;
      }
      --_inFlight;
      ++_fig.simulations;
      if (n.doomed) {
        n.reported = true;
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
      char line[160];
      std::snprintf(line, sizeof line, "chamber %d, %lld steps tried, %lld deaths, %.0f s",
                    _bestChamber, static_cast<long long>(_fig.simulations),
                    static_cast<long long>(_fig.deaths), elapsed);
      out.progress(line);
    }
  }
  if (ok && _goal >= 0) {
    const Node goal = _nodes.at(_goal);
    Commit(_goal, out);
    _fig.frames = goal.obs.frame;
    _fig.turns = goal.turns;
    _fig.jumps = goal.jumps;
    _fig.chambers = goal.obs.score;
  }
  _fig.deathsAvoided = _committedDeathsAvoided;
  _fig.seconds = Since(started);
  figures = _fig;
  return ok;
}

}  // namespace game
