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
  _settings.targetChambers = _targetChambers;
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
    _track.clear();
    if (!engine::Branching::Report("R " + obs.ToJson())) engine::Branching::End();
    for (;;) {
      std::string command;
      if (!engine::Branching::Listen(command) || command == "Q") engine::Branching::End();
      // "E <id> <step>": branch once, the new branch plays the step.
      size_t space = command.find(' ', 2);
      if (command.rfind("E ", 0) != 0 || space == std::string::npos) engine::Branching::End();
      const int id = std::atoi(command.c_str() + 2);
      BotAction action;
      if (!BotAction::Decode(command.substr(space + 1), action)) engine::Branching::End();
      std::string error;
      if (engine::Branching::Fork(id, error) != engine::Branching::ForkResult::Branch) continue;
      std::vector<engine::Replay::Event> events;
      action.AppendEvents(f, _lastMove, _settings.keys, events);
      for (const auto& e : events) _replay.Append(e);
      _lastMove = action.LastMoveAfter(_lastMove);
      _stepStart = f;
      _stepEnd = f + action.Length(f);
      break;
    }
  } else if ((f - _stepStart) % TRACK_EVERY_FRAMES == 0 && f > _stepStart) {
    if (Player* player = Player::Find())
      for (Biped* biped : player->Bipeds())
        if (biped) {
          _track.push_back(biped->transform()->position().xy());
          break;
        }
  }
  engine::Input::SetFrameState(
      _replay.Step(frame, engine::Screen::width(), engine::Screen::height()));
}

}  // namespace game
