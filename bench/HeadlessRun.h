#pragma once

// The start of a headless run of the whole game for frame benchmarks, the way
// `quarterturn --headless` starts: SDL's offscreen drivers, a fresh data folder, the options,
// the registered start-up steps.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/runtime/Options.h"
#include "engine/runtime/Registry.h"
#include "game/bipeds/Biped.h"
#include "game/gameplay/Player.h"
#include "game/generation/ChamberManager.h"

namespace benchsupport {

/// Offscreen drivers (the renderer a player's window uses unless SDL_RENDER_DRIVER names
/// another), no echo of the log, and an empty data folder named after the benchmark. The
/// folder lives in memory where it can: preferences rewritten at the end of a frame would
/// otherwise measure the disk's flush (QT_BENCH_DATA_ON_DISK=1 shows it).
inline std::filesystem::path PrepareHeadless(const std::string& name) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "opengl", 0);
  engine::Log::SetEchoToStderr(false);
  std::filesystem::path base = std::filesystem::temp_directory_path();
  std::error_code ec;
  if (!std::getenv("QT_BENCH_DATA_ON_DISK") && std::filesystem::is_directory("/dev/shm", ec))
    base = "/dev/shm";
  std::filesystem::path dir = base / (name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

/// Completes `o` for a headless run at `frameSec` on `dir` (QT_BENCH_NORENDER=1: no drawing)
/// and runs the start-up steps; false when one of them ended the program.
inline bool StartHeadless(engine::Options& o, const std::filesystem::path& dir, float frameSec) {
  o.headless = true;
  o.noRender = std::getenv("QT_BENCH_NORENDER") != nullptr;
  o.fixedDtSec = frameSec;
  o.dataDir = dir.string();
  engine::Application::SetPersistentDataPath(o.dataDir);
  engine::Application::SetHeadless(true);
  engine::SceneManager::SetBuildList({"title_menu", "game_base"});
  engine::Random::InitState(20261223);
  engine::Prefs::Load();
  return engine::Registry::instance().RunStartUp(o) < 0;
}

/// The frame times' counters every frame benchmark reports: mean_ms, p99_ms and worst_ms of
/// `ms`, one entry a measured frame.
inline void CountFrameTimes(benchmark::State& state, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  state.counters["mean_ms"] = sum / static_cast<double>(ms.size());
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["worst_ms"] = ms.back();
}

/// A replay into `dir`: a touch in the middle of the view places the ninja at frame 40, then it
/// walks right and hops every 90 frames until `lastFrame`.
inline std::string WriteWalkReplay(const std::filesystem::path& dir, int lastFrame) {
  std::string events =
      "{\"frame\": 40, \"type\": \"touch_down\", \"x\": 0.5, \"y\": 0.5},"
      "{\"frame\": 44, \"type\": \"touch_up\"},"
      "{\"frame\": 50, \"type\": \"key_down\", \"key\": \"Right\"}";
  for (int f = 200; f < lastFrame; f += 90)
    events +=
        ",{\"frame\": " + std::to_string(f) + ", \"type\": \"key_down\", \"key\": \"Space\"}" +
        ",{\"frame\": " + std::to_string(f + 3) + ", \"type\": \"key_up\", \"key\": \"Space\"}";
  std::filesystem::path file = dir / "walk.json";
  std::ofstream(file) << "{\"events\": [" << events << "]}\n";
  return file.string();
}

/// The ninja, while one lives; null otherwise.
inline game::Biped* LiveNinja() {
  game::Player* player = game::Player::Find();
  if (!player || player->Bipeds().empty()) return nullptr;
  game::Biped* biped = player->Bipeds()[0];
  return biped && !biped->Dead() ? biped : nullptr;
}

/// Carries the ninja into the next chamber of the window that it has not entered yet.
inline void CarryIntoNextChamber() {
  game::ChamberManager* chambers = game::ChamberManager::singleton();
  game::Biped* biped = LiveNinja();
  if (!chambers || !biped) return;
  int next = chambers->currentChamberNumber() + 1;
  int first = chambers->nextChamberNumber() - static_cast<int>(chambers->placedChambers().size());
  int index = next - first;
  if (index < 0 || index >= static_cast<int>(chambers->placedChambers().size())) return;
  const auto& placement = chambers->placedChambers()[static_cast<size_t>(index)];
  // The entrance, a little way in: the ninja arrives the way a walker would.
  engine::Vector2 in = placement.EntrancePoint();
  engine::Vector3 centre = placement.Bounds().center;
  engine::Vector2 toward = (engine::Vector2{centre.x, centre.y} - in).Normalized();
  engine::Vector2 at = in + toward * 2.0f;
  biped->transform()->SetPosition({at.x, at.y, 0});
}

/// Every measured frame plays: a first death only pauses the game, so the ninja is revived at
/// once, and as the second death would end the game, the revived ninja's grace never runs out.
inline void KeepPlaying() {
  game::Player* player = game::Player::Find();
  if (!player) return;
  if (engine::Time::timeScale() == 0.0f) player->revivePlayer();
  game::Biped* biped = LiveNinja();
  if (biped && biped->IsDeadFirstTime() && biped->isWaitingMenuResume)
    biped->respawnDuration = std::max(biped->respawnDuration, engine::Time::time() + 1.0f);
}

}  // namespace benchsupport
