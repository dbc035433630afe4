// One full game frame headless: logic, physics, visibility and drawing into the 1280x720
// offscreen target, in free mode while the ninja walks through chambers that stream in.
// The program starts the way `quarterturn --headless --free` does (title menu, then the game
// scene), places the ninja with a replayed touch and walks it right; every few seconds the ninja
// is carried into the next chamber of the chain so that chambers keep streaming in and out.
// Reports mean, P99 and worst frame time over 3,000 frames (goal: 1 ms, 4 ms, 16.7 ms).
// The drawing goes through SDL's renderer named by SDL_RENDER_DRIVER (default here: "opengl",
// the one a player's window uses); run with SDL_RENDER_DRIVER=software for the CPU rasteriser
// that headless screenshots use. QT_BENCH_NORENDER=1 measures without drawing (the null
// device); QT_BENCH_TRACE=1 prints every frame over 8 ms (QT_BENCH_TRACE=2.5 over 2.5 ms);
// QT_BENCH_FRAMES=N measures N frames.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/HeadlessRun.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/RenderModule.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Options.h"
#include "engine/runtime/Registry.h"
#include "game/bipeds/Biped.h"
#include "game/gameplay/Player.h"
#include "game/generation/ChamberManager.h"

// GPU drivers keep allocations past exit; a leak report would only hide the figures.
extern "C" const char* __lsan_default_options() {
  return "detect_leaks=0";
}

namespace {

constexpr int WARM_UP_FRAMES = 120;
constexpr int MEASURED_FRAMES = 3000;

/// QT_BENCH_FRAMES overrides the count, e.g. for a profile of many more frames.
int MeasuredFrames() {
  const char* env = std::getenv("QT_BENCH_FRAMES");
  int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : MEASURED_FRAMES;
}
constexpr int FRAMES_PER_CHAMBER = 150;
constexpr float FRAME_SEC = 1.0f / 60.0f;

/// The replay: a touch in the middle of the view places the ninja, then it walks right and
/// hops now and then.
std::string WriteReplay(const std::filesystem::path& dir) {
  std::string events =
      "{\"frame\": 40, \"type\": \"touch_down\", \"x\": 0.5, \"y\": 0.5},"
      "{\"frame\": 44, \"type\": \"touch_up\"},"
      "{\"frame\": 50, \"type\": \"key_down\", \"key\": \"Right\"}";
  for (int f = 200; f < WARM_UP_FRAMES + MeasuredFrames() + 200; f += 90)
    events +=
        ",{\"frame\": " + std::to_string(f) + ", \"type\": \"key_down\", \"key\": \"Space\"}" +
        ",{\"frame\": " + std::to_string(f + 3) + ", \"type\": \"key_up\", \"key\": \"Space\"}";
  std::filesystem::path file = dir / "walk.json";
  std::ofstream(file) << "{\"events\": [" << events << "]}\n";
  return file.string();
}

/// Carries the ninja into the next chamber of the window that it has not entered yet.
void CarryIntoNextChamber() {
  game::Player* player = game::Player::Find();
  game::ChamberManager* chambers = game::ChamberManager::singleton();
  if (!player || !chambers || player->Bipeds().empty()) return;
  game::Biped* biped = player->Bipeds()[0];
  if (!biped || biped->Dead()) return;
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

/// A first death only pauses the game: revive at once, so every measured frame plays.
void KeepPlaying() {
  if (engine::Time::timeScale() != 0.0f) return;
  if (game::Player* player = game::Player::Find()) player->revivePlayer();
}

void BM_GameFrame(benchmark::State& state) {
  std::filesystem::path dir = benchsupport::PrepareHeadless("game_frame_bench");
  engine::Options& o = engine::Options::current();
  o.freeMode = true;
  o.replayFile = WriteReplay(dir);
  engine::Engine& e = engine::Engine::instance();
  if (!benchsupport::StartHeadless(o, dir, FRAME_SEC)) {
    state.SkipWithError("start-up failed");
    return;
  }
  engine::SceneManager::LoadSceneNow("title_menu");
  for (int i = 0; i < WARM_UP_FRAMES; ++i) e.RunFrame(FRAME_SEC);
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  if (!scene || scene->name() != "game_base" || !game::Player::Find()) {
    state.SkipWithError("the game scene did not start");
    return;
  }

  if (auto* render = e.FindModule<engine::RenderModule>())
    state.SetLabel(render->device().rendererName());

  // QT_BENCH_TRACE=1 prints frames over 8 ms; a larger number is the threshold in ms.
  const char* trace = std::getenv("QT_BENCH_TRACE");
  const double traceSec = !trace ? 0.0 : std::atof(trace) > 1.0 ? std::atof(trace) / 1000.0 : 0.008;
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(MeasuredFrames()));
  int frame = 0;
  for (auto _ : state) {
    if (frame % FRAMES_PER_CHAMBER == 0) CarryIntoNextChamber();
    KeepPlaying();
    auto t0 = std::chrono::steady_clock::now();
    e.RunFrame(FRAME_SEC);
    auto t1 = std::chrono::steady_clock::now();
    double sec = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(sec);
    ms.push_back(sec * 1000.0);
    if (traceSec > 0 && sec > traceSec)
      std::fprintf(stderr, "frame %d: %.2f ms\n", frame, sec * 1000.0);
    ++frame;
  }

  benchsupport::CountFrameTimes(state, ms);
  if (game::ChamberManager* chambers = game::ChamberManager::singleton())
    state.counters["chambers_spawned"] = chambers->nextChamberNumber();
  e.Shutdown();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameFrame)
    ->Iterations(MeasuredFrames())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

QT_BENCHMARK_MAIN()
