/*
 * Runs a second process of this program as the search and plays the input it sends back.
 * BeginFrame starts the process on its first call, waits while the frame is not yet covered by
 * received input, and then feeds the replay's state for that frame to the engine. Take handles
 * each JSON line: events extend the replay and the covered range, while a finished or failed
 * search ends the waiting. A failure makes a headless game quit with code 1.
 */
#include "game/bot/AutoplayModule.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/runtime/Options.h"
#include "game/bot/BotSearch.h"
#include "game/gameplay/Player.h"
#include "game/persistence/Profile.h"

namespace game {

namespace {

/// A number that reads back as the very same float (the search must step exactly as the game).
std::string Exact(float v) {
  // Nine significant digits are enough to restore a 32-bit float exactly: 0.1f is written as
  // 0.100000001, where 0.1 might be read back through a different rounding.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", v);
  return buffer;
}

}  // namespace

// Only a reference is kept, so the options must outlive this module.
AutoplayModule::AutoplayModule(const engine::Options& o) : _options(o) {}

bool AutoplayModule::Start(std::string& error) {
  const engine::Options& o = _options;
  std::string self = engine::ChildProgram::SelfPath();
  if (self.empty()) {
    error = "cannot find this program to start the bot's search";
    return false;
  }
  const std::string data = engine::Application::persistentDataPath();
  // Seed, window size and time step are passed on because the search's simulated frames must match
  // the ones played here. A headless run of a numbered level asks for "whole"; level 0 or a
  // windowed game asks for "stream", so input can arrive while the search goes on.
  std::vector<std::string> argv = {
      self,
      "--autoplay-planner",
      o.level == 0 || !o.headless ? "stream" : "whole",
      "--headless",
      "--no-render",
      "--data-dir",
      data,
      "--log",
      data + "/autoplay.log",
      "--rng-seed",
      std::to_string(o.rngSeed),
      "--window",
      std::to_string(engine::Screen::width()) + "x" + std::to_string(engine::Screen::height()),
      "--fixed-dt",
      Exact(o.fixedDtSec),
      "--autoplay-minutes",
      std::to_string(o.autoplayMinutes)};
  if (o.level != 0) argv.insert(argv.end(), {"--level", std::to_string(o.level)});
  if (o.freeMode) argv.push_back("--free");
  if (!o.seedJson.empty()) argv.insert(argv.end(), {"--seed", o.seedJson});
  if (!o.scene.empty()) argv.insert(argv.end(), {"--scene", o.scene});
  if (o.chambers > 0) argv.insert(argv.end(), {"--chambers", std::to_string(o.chambers)});
  if (o.autoplayJobs > 0)
    argv.insert(argv.end(), {"--autoplay-jobs", std::to_string(o.autoplayJobs)});
  return _planner.Start(argv, error);
}

void AutoplayModule::Take(const std::string& line) {
  // With exceptions switched off, malformed text gives a discarded value, which is not an object,
  // so the line is ignored.
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object()) return;
  if (auto events = j.find("events"); events != j.end() && events->is_array()) {
    // The search writes its events in the replay file's own form.
    std::string text = nlohmann::json{{"events", *events}}.dump();
    try {
      engine::Replay part = engine::Replay::Parse(text, "the bot's run");
      for (const auto& e : part.events())
        if (!_replay.Append(e)) {
          engine::Log::Error("bot", "the search handed over an event too late (frame " +
                                        std::to_string(e.frame) + ")");
          _failed = true;
        }
    } catch (const std::exception& e) {
      engine::Log::Error("bot", e.what());
      _failed = true;
    }
    // This is the first frame whose input is not yet certain: after 240, frames up to 239 may play
    // and frame 240 waits. Taking the maximum keeps the limit from moving back.
    if (auto until = j.find("until"); until != j.end() && until->is_number_integer())
      _until = std::max(_until, until->get<int64_t>());
  }
  // The text is a closed JSON list after each part. To add to it, the last bracket becomes a
  // comma: [a] turns into [a, and then [a,b].
  if (auto path = j.find("path");
      path != j.end() && path->is_array() && !path->empty() && _pathPoints < MAX_PATH_POINTS) {
    // Added in place: a long run's path is not copied again with every part.
    if (_path.empty())
      _path.push_back('[');
    else
      _path.back() = ',';
    bool first = true;
    for (const auto& point : *path) {
      if (_pathPoints++ >= MAX_PATH_POINTS) break;
      if (!first) _path.push_back(',');
      first = false;
      _path += point.dump();
    }
    _path.push_back(']');
  }
  if (auto done = j.find("done"); done != j.end() && done->is_object()) {
    _done = true;
    nlohmann::json figures = *done;
    engine::InputRecorder::SetExtraMember("autoplay", figures.dump());
    if (!_path.empty()) engine::InputRecorder::SetExtraMember("path", _path);
    const int64_t end = figures.value("frames", int64_t{0});
    engine::Log::Info(
        "bot", "the run reached the end on frame " + std::to_string(end) + ": " + figures.dump());
    if (_options.headless) {
      static_assert(FRAMES_AFTER_END < BotSearch::FRAMES_ALIVE_AFTER_END,
                    "the game must quit while the ninja is still seen to be alive");
      engine::Replay::Event quit;
      // The quit lands 60 frames after the end, so an end on frame 1000 gives 1060. If the replay
      // has already moved beyond that, its next frame is used, since Append refuses events that
      // come too late.
      quit.type = engine::Replay::Event::Type::Quit;
      quit.frame =
          std::max<int64_t>(end + FRAMES_AFTER_END, static_cast<int64_t>(_replay.nextFrame()));
      _replay.Append(quit);
    }
    _until = INT64_MAX;
  }
  if (auto failed = j.find("failed"); failed != j.end()) {
    engine::Log::Error("bot", "the bot found no run: " +
                                  (failed->is_string() ? failed->get<std::string>() : line));
    _failed = true;
  }
}

void AutoplayModule::BeginFrame(uint64_t frameIndex) {
  if (!_started) {
    _started = true;
    std::string error;
    if (!Start(error)) {
      engine::Log::Error("bot", error);
      _failed = true;
    }
  }
  const int64_t f = static_cast<int64_t>(frameIndex);
  // The game may only play a frame whose input is certain; it waits for the search until then.
  while (!_failed && !_done && f >= _until) {
    // Once the output is closed no further line can raise the limit, so without this check the
    // loop would never end.
    if (!_planner.outputOpen()) {
      engine::Log::Error("bot", "the bot's search ended without a run");
      _failed = true;
      break;
    }
    for (const std::string& line : _planner.ReadLines(-1)) Take(line);
  }
  // Lines are also taken while there is input in hand, so the replay fills ahead of need and a
  // finish or failure is noticed early.
  if (_planner.outputOpen() && !_failed)
    for (const std::string& line : _planner.ReadLines(0)) Take(line);
  // A windowed game is not closed on failure; it carries on with whatever the replay still holds.
  if (_failed && !_quit) {
    _quit = _options.headless;
    if (_quit) engine::Application::Quit(1);
  }
  engine::Input::SetFrameState(
      _replay.Step(frameIndex, engine::Screen::width(), engine::Screen::height()));
  _replay.DropPlayed();
  // The score is looked at every 30 frames, so a mark may be logged up to 29 frames late. The loop
  // catches up on several marks at once: a score of 205 logs 100 and 200, leaving 300 as the next.
  if (frameIndex % 30 == 0)
    if (Player* player = Player::Find(); player && player->Profile())
      while (player->Profile()->Score() >= _nextMark) {
        engine::Log::Info("bot", std::to_string(_nextMark) + " chambers entered by frame " +
                                     std::to_string(frameIndex));
        _nextMark += CHAMBER_MARK_EVERY;
      }
}

// The search may still be running when the game closes before the run is complete.
void AutoplayModule::Shutdown() {
  _planner.Stop();
}

}  // namespace game
