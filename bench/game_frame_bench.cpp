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
// QT_BENCH_FRAMES=N measures N frames; QT_BENCH_TIMES=FILE writes every frame's time (ms), one
// a line.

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

void BM_GameFrame(benchmark::State& state) {
  std::filesystem::path dir = benchsupport::PrepareHeadless("game_frame_bench");
  engine::Options& o = engine::Options::current();
  o.freeMode = true;
  o.replayFile = benchsupport::WriteWalkReplay(dir, WARM_UP_FRAMES + MeasuredFrames() + 200);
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
    if (frame % FRAMES_PER_CHAMBER == 0) benchsupport::CarryIntoNextChamber();
    benchsupport::KeepPlaying();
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

  if (const char* times = std::getenv("QT_BENCH_TIMES")) {
    std::ofstream out(times);
    for (double v : ms) out << v << "\n";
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
