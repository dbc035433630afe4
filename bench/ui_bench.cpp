// The UI canvas on the UI test scene (a panel, a text input and a scroll view of 100 buttons):
// one whole frame with the pointer moving and clicking, the layout pass alone, and one raycast.

#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace {

void LoadScene() {
  engine::Log::SetEchoToStderr(false);
  engine::Screen::Set(1280, 720);
  engine::SceneManager::LoadSceneNow("ui_test");
  engine::Engine::instance().RunFrame(1.0f / 60.0f);
}

void Unload() {
  engine::SceneManager::UnloadAll();
  engine::Lifecycle::ResetAll();
  engine::Input::Reset();
}

// Layout, pointer events, button tints and filling the draw list, without a drawing backend.
void BM_UiFrame(benchmark::State& state) {
  LoadScene();
  engine::Engine& e = engine::Engine::instance();
  int frame = 0;
  for (auto _ : state) {
    engine::Input::FrameState s;
    s.mousePresent = true;
    // Sweep over the list and press every 20 frames.
    s.mouse = {700.0f + static_cast<float>(frame % 50) * 10.0f,
               150.0f + static_cast<float>(frame % 40) * 10.0f};
    s.mouseButtons[0] = frame % 20 < 3;
    engine::Input::SetFrameState(s);
    e.RunFrame(1.0f / 60.0f);
    ++frame;
  }
  Unload();
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

void BM_UiLayout(benchmark::State& state) {
  LoadScene();
  for (auto _ : state) engine::Canvas::ForceUpdateCanvases();
  Unload();
}
BENCHMARK(BM_UiLayout)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast(benchmark::State& state) {
  LoadScene();
  for (auto _ : state) benchmark::DoNotOptimize(engine::EventSystem::RaycastAll({935, 300}));
  Unload();
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace

QT_BENCHMARK_MAIN()
