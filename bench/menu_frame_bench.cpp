// Frames of the title menu's busiest screen, the designer with its costume list, walked with a
// gamepad: the d-pad held left and right in turn, so the focus steps on every repeat (the
// ring springs, the list's tints fade), and every second the unlock panel pops in and out.
// Reports mean, P99 and worst frame time (goal: worst well under 16.7 ms).
// QT_BENCH_NORENDER=1 measures without drawing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/HeadlessRun.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Options.h"
#include "engine/ui/Button.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float FRAME_SEC = 1.0f / 60.0f;
constexpr int FRAMES = 1200;

engine::Input::FrameState Pad(bool left, bool right, bool a) {
  engine::Input::FrameState s;
  s.pads[0].connected = true;
  s.pads[0].dpadLeft = left;
  s.pads[0].dpadRight = right;
  s.pads[0].a = a;
  return s;
}

void DesignerFrames(benchmark::State& state, bool walk) {
  std::filesystem::path dir = benchsupport::PrepareHeadless("menu_frame_bench");
  engine::Options& o = engine::Options::current();
  engine::Engine& e = engine::Engine::instance();
  if (!benchsupport::StartHeadless(o, dir, FRAME_SEC))
    return state.SkipWithError("start-up failed");
  engine::SceneManager::LoadSceneNow("title_menu");
  for (int i = 0; i < 30; ++i) e.RunFrame(FRAME_SEC);
  engine::Scene* menu = engine::SceneManager::GetActiveScene();
  engine::GameObject* designs = menu ? menu->Find("Canvas/Designs") : nullptr;
  if (!designs) return state.SkipWithError("the title menu has no design list");
  designs->SetActive(true);
  for (int i = 0; i < 10; ++i) e.RunFrame(FRAME_SEC);
  // A on the design card opens the designer with its costume list.
  engine::Input::SetFrameState(Pad(false, false, true));
  e.RunFrame(FRAME_SEC);
  engine::Input::SetFrameState(Pad(false, false, false));
  for (int i = 0; i < 30; ++i) e.RunFrame(FRAME_SEC);
  engine::GameObject* unlock = menu->Find("Canvas/Unlock");

  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    // Two seconds each way along the list, repeating steps; the offer opens for half a second.
    bool right = (frame / 120) % 2 == 0;
    engine::Input::SetFrameState(walk ? Pad(!right, right, false) : Pad(false, false, false));
    if (walk && unlock && frame % 60 == 0) unlock->SetActive(true);
    if (walk && unlock && frame % 60 == 30) unlock->SetActive(false);
    auto t0 = Clock::now();
    e.RunFrame(FRAME_SEC);
    double sec = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(sec);
    ms.push_back(sec * 1000);
    ++frame;
  }
  benchsupport::CountFrameTimes(state, std::move(ms));
  e.Shutdown();
  std::filesystem::remove_all(dir);
}
void BM_DesignerWalkedWithPad(benchmark::State& state) {
  DesignerFrames(state, true);
}
BENCHMARK(BM_DesignerWalkedWithPad)
    ->Iterations(FRAMES)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The same screen left alone: what the walking adds.
void BM_DesignerIdle(benchmark::State& state) {
  DesignerFrames(state, false);
}
BENCHMARK(BM_DesignerIdle)->Iterations(FRAMES)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

QT_BENCHMARK_MAIN()
