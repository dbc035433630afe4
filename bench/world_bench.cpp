// The chamber chain: one chamber streamed in as the flock enters (plan + spawn, and the frame
// it lands in), and laying out the longest level at the start of its scene. The game's own
// templates and chamber-manager setup.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/runtime/Engine.h"
#include "game/GameRegistration.h"
#include "game/generation/ChamberManager.h"
#include "game/generation/LevelContext.h"

namespace {

using Clock = std::chrono::steady_clock;
const char* const SETUP = "scenes/parts/chamber_manager.json";

void Clean() {
  engine::SceneManager::UnloadAll();
  engine::Lifecycle::ResetAll();
  engine::Time::Reset();
}

/// The chamber manager of a fresh game scene, before its creation step.
game::ChamberManager* LoadSetup(engine::Scene*& scene) {
  scene = engine::SceneManager::CreateEmptyScene("game_base");
  engine::SceneLoader::LoadInto(*scene, SETUP);
  return scene->FindObjectOfType<game::ChamberManager>(true);
}

double Micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

/// Free mode: the flock enters chamber after chamber; each entry plans and spawns the next
/// chamber, removes the oldest and moves the cap. Reports the worst and the mean of 1,000.
void StreamedChamber(benchmark::State& state, bool withFrame) {
  const int entries = 1000;
  double worst = 0, total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Clean();
    engine::Random::InitState(7);
    game::LevelContext::SelectFreeMode();
    game::LevelContext::freeModeState.clear();
    engine::Scene* scene = nullptr;
    game::ChamberManager* m = LoadSetup(scene);
    engine::Lifecycle::ActivateRoots(scene);
    engine::Engine::instance().RunFrame(0.02f);
    state.ResumeTiming();
    for (int k = 0; k < entries; ++k) {
      Clock::time_point t0 = Clock::now();
      m->UpdateAutoGeneration(k);
      // The frame the new chamber lands in: its shapes are built before the physics step.
      if (withFrame)
        engine::Engine::instance().RunFrame(0.02f);
      else
        engine::Lifecycle::EndOfFrame();
      double us = Micros(Clock::now() - t0);
      worst = std::max(worst, us);
      total += us;
    }
  }
  state.counters["worst_us"] = worst;
  state.counters["mean_us"] = total / (entries * static_cast<double>(state.iterations()));
}

void BM_StreamedChamber(benchmark::State& state) {
  StreamedChamber(state, false);
}
void BM_StreamedChamberFrame(benchmark::State& state) {
  StreamedChamber(state, true);
}

/// Level 100 (41 chambers) laid out and spawned at the scene's creation.
void BM_LayOutLevel100(benchmark::State& state) {
  if (!game::LevelContext::SelectLevel(100)) {
    state.SkipWithError("no level catalogue");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    Clean();
    engine::Scene* scene = nullptr;
    game::ChamberManager* m = LoadSetup(scene);
    state.ResumeTiming();
    engine::Lifecycle::ActivateRoots(scene);
    benchmark::DoNotOptimize(m->placedChambers().size());
  }
  game::LevelContext::SelectFreeMode();
}

BENCHMARK(BM_StreamedChamber)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StreamedChamberFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LayOutLevel100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetEchoToStderr(false);
  engine::Application::SetDataPath(QT_ASSETS_DIR);
  std::string error;
  if (!game::RegisterEngineAndGame(error)) {
    std::fprintf(stderr, "registration failed:\n%s\n", error.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Clean();
  engine::AssetDatabase::Clear();
  return 0;
}
