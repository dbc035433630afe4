// Frame-loop overhead: a scene of 10,000 objects, each with one component whose frame step does
// almost nothing. Reports ns per component per frame.

#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "engine/core/Component.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Registry.h"

namespace {

// Times whole engine frames over one scene filled with Ticker objects, so the result is dominated
// by what the loop spends reaching each Update.
class Ticker : public engine::Component {
  QT_COMPONENT(Ticker, engine::Component)
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};
QT_TEST_COMPONENT(Ticker)

void BM_FrameLoop(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  const int n = static_cast<int>(state.range(0));
  engine::Scene* s = engine::SceneManager::CreateEmptyScene("bench");
  for (int i = 0; i < n; ++i) s->CreateGameObject("o")->AddComponent<Ticker>();
  engine::Engine& e = engine::Engine::instance();
  // One untimed frame first, so that work done only on the new objects' first frame stays out of
  // the figure.
  e.RunFrame(1.0f / 60.0f);
  for (auto _ : state) e.RunFrame(1.0f / 60.0f);
  // The rate flag multiplies n by the iterations and divides by the time; kInvert turns that into
  // seconds per component. A 100 us frame over 10,000 objects gives 1e-8 s, printed as 10n.
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  // The library may call this function several times while it settles the iteration count, so each
  // call drops its own scene.
  engine::SceneManager::UnloadAll();
  engine::Lifecycle::ResetAll();
}
BENCHMARK(BM_FrameLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

QT_BENCHMARK_MAIN()
