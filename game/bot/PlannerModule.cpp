#include "game/bot/PlannerModule.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Branching.h"
#include "engine/runtime/Options.h"
#include "game/bipeds/Biped.h"
#include "game/bot/BotObservation.h"
#include "game/gameplay/Player.h"

namespace game {

namespace {

/// One line to the game that plays the run; it reads them as they come.
void Emit(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// A point of the ninja's path every few frames is enough to draw it.
constexpr int64_t TRACK_EVERY_FRAMES = 6;

}  // namespace

PlannerModule::PlannerModule(const engine::Options& o) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  _settings.jobs = o.autoplayJobs > 0 ? o.autoplayJobs : static_cast<int>(std::min(6u, cores));
  _settings.maxSeconds = o.autoplayMinutes * 60.0;
  _settings.stream = o.autoplayPlanner == "stream";
  _targetChambers = o.chambers > 0 ? o.chambers : 0;
  // A level's end stops the game; only a run ending on a chamber plays on past its end.
  _settings.targetChambers = o.level == 0 ? _targetChambers : 0;
}

void PlannerModule::BeginFrame(uint64_t frameIndex) {
  if (!_started) {
    _started = true;
    _settings.keys = BotKeys::FromBindings();
    std::string error;
    if (!engine::Branching::OpenHub(error)) {
      Emit(nlohmann::json{{"failed", error}}.dump());
      _finished = true;
      engine::Application::Quit(1);
      return;
    }
    switch (engine::Branching::Fork(0, error)) {
      case engine::Branching::ForkResult::Failed:
        Emit(nlohmann::json{{"failed", error}}.dump());
        _finished = true;
        engine::Application::Quit(1);
        return;
      case engine::Branching::ForkResult::Origin:
        // The spare stays on the first frame, for the search to play the run again from.
        if (engine::Branching::Fork(1, error) == engine::Branching::ForkResult::Branch) break;
        Coordinate();
        return;
      case engine::Branching::ForkResult::Branch:
        break;  // the start of every run: it reports at once
    }
  }
  if (engine::Branching::InBranch()) BranchStep(frameIndex);
}

void PlannerModule::Coordinate() {
  const bool terminal = ::isatty(2);
  BotSearch search(_settings);
  BotSearch::Output out;
  out.commit = [](const std::vector<engine::Replay::Event>& events, int64_t until) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : events)
      list.push_back(nlohmann::json::parse(engine::Replay::EventJson(e)));
    Emit(nlohmann::json{{"events", list}, {"until", until}}.dump());
  };
  out.path = [](const std::vector<engine::Vector2>& points) {
    nlohmann::json list = nlohmann::json::array();
    for (engine::Vector2 p : points) list.push_back({p.x, p.y});
    Emit(nlohmann::json{{"path", list}}.dump());
  };
  out.progress = [terminal](const std::string& line) {
    engine::Log::Info("bot", line);
    if (terminal) std::fprintf(stderr, "\r[bot] %s   ", line.c_str());
  };
  BotSearch::Figures f;
  std::string error;
  bool ok = search.Run(out, f, error);
  if (terminal) std::fputc('\n', stderr);
  engine::Branching::CloseHub();
  if (ok) {
    Emit(nlohmann::json{{"done",
                         {{"frames", f.frames},
                          {"turns", f.turns},
                          {"jumps", f.jumps},
                          {"deathsAvoided", f.deathsAvoided},
                          {"chambers", f.chambers},
                          {"stepsTried", f.simulations},
                          {"searchRestarts", f.refreshes},
                          {"deathsSeen", f.deaths},
                          {"searchSeconds", std::round(f.seconds * 10) / 10}}}}
             .dump());
  } else {
    Emit(nlohmann::json{{"failed", error}}.dump());
  }
  _finished = true;
  engine::Application::Quit(ok ? 0 : 1);
}

void PlannerModule::BranchStep(uint64_t frame) {
  const int64_t f = static_cast<int64_t>(frame);
  if (f >= _stepEnd) {
    BotObservation obs = BotObservation::Observe(_map, _targetChambers);
    obs.track = std::move(_track);
    obs.jumped = _jumped;
    _track.clear();
    if (!engine::Branching::Report("R " + obs.ToJson())) engine::Branching::End();
    for (;;) {
      std::string command;
      if (!engine::Branching::Listen(command) || command == "Q") engine::Branching::End();
      // "E <id> <step>": branch once, the new branch plays the step. "R <id> <frame> <step>@<start>
      // ...": branch once, the new branch plays those steps again up to the frame (a copy of a
      // state further on, made from here).
      const bool again = command.rfind("R ", 0) == 0;
      if (!again && command.rfind("E ", 0) != 0) engine::Branching::End();
      std::vector<std::string> words;
      for (size_t at = 2; at <= command.size();) {
        size_t space = command.find(' ', at);
        if (space == std::string::npos) space = command.size();
        if (space > at) words.push_back(command.substr(at, space - at));
        at = space + 1;
      }
      if (words.size() < 2 || (again && words.size() < 3)) engine::Branching::End();
      const int id = std::atoi(words[0].c_str());
      std::vector<std::pair<BotAction, int64_t>> steps;
      for (size_t i = again ? 2 : 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        const size_t at = w.rfind('@');
        BotAction action;
        if (!BotAction::Decode(again ? w.substr(0, at) : w, action)) engine::Branching::End();
        steps.push_back({action, again ? std::atoll(w.c_str() + at + 1) : f});
      }
      std::string error;
      if (engine::Branching::Fork(id, error) != engine::Branching::ForkResult::Branch) continue;
      for (const auto& [action, start] : steps) {
        std::vector<engine::Replay::Event> events;
        action.AppendEvents(start, _lastMove, _settings.keys, events);
        for (const auto& e : events) _replay.Append(e);
        _lastMove = action.LastMoveAfter(_lastMove);
      }
      const BotAction& last = steps.back().first;
      _jumpStep = !again && last.kind == BotAction::Kind::Jump;
      _jumped = false;
      _stepStart = f;
      _stepEnd = again ? std::atoll(words[1].c_str()) : f + last.Length(f);
      break;
    }
  } else if (f > _stepStart &&
             ((f - _stepStart) % TRACK_EVERY_FRAMES == 0 || (_jumpStep && f == _stepStart + 1))) {
    if (Player* player = Player::Find())
      for (Biped* biped : player->Bipeds())
        if (biped) {
          // The press was on the step's first frame: a jump that began shows the frame after.
          if (_jumpStep && f == _stepStart + 1) _jumped = biped->JumpVelocity() > 0;
          if ((f - _stepStart) % TRACK_EVERY_FRAMES == 0)
            _track.push_back(biped->transform()->position().xy());
          break;
        }
  }
  engine::Input::SetFrameState(
      _replay.Step(frame, engine::Screen::width(), engine::Screen::height()));
}

}  // namespace game
