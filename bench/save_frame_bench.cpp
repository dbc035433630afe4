// The frames that save: a game headless in free mode (as game_frame_bench plays it) with its data
// folder on the disk, not in memory. Every 100 frames the ninja is carried into the next chamber
// (a point, a new best score: the preferences are written) or a coin is put in its way (the save
// file is written). Reports the worst of the frames around each entry and each pick-up, the worst
// frame of the start (the title menu's first start writes the save file, the preferences and the
// player's id) and how many writes reached the disk. Goal: no frame over 16.7 ms.
// SDL_RENDER_DRIVER as in game_frame_bench; QT_BENCH_NORENDER=1 measures without drawing;
// QT_BENCH_TRACE=1 prints the frames over 8 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchMain.h"
#include "bench/HeadlessRun.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/FileService.h"
#include "engine/runtime/Engine.h"
#include "game/gameplay/GameManager.h"
#include "game/persistence/Profile.h"
#include "game/sandbox/Globals.h"

extern "C" const char* __lsan_default_options() {
  return "detect_leaks=0";
}

namespace {

constexpr float FRAME_SEC = 1.0f / 60.0f;
constexpr int START_FRAMES = 120;
constexpr int EVENTS = 24;
constexpr int FRAMES_PER_EVENT = 100;
/// Frames after an event that may hold its save: the trigger waits for a physics step, and the
/// preferences go out at the end of the frame.
constexpr int EVENT_WINDOW = 4;

int Coins() {
  game::GameManager* manager = game::GameManager::singleton();
  return manager && manager->Profile() ? manager->Profile()->Coins() : 0;
}

/// A coin from the game's own template, in view near the ninja (a pick-up must have been seen
/// to be taken); null when there is no ninja.
engine::GameObject* CoinNearTheNinja(const engine::GameObject* coin) {
  game::Biped* biped = benchsupport::LiveNinja();
  game::Globals* globals = game::Globals::singleton();
  if (!biped || !coin || !globals) return nullptr;
  engine::Vector3 at = biped->transform()->position() + engine::Vector3{0, 2.5f, 0};
  return engine::Instantiate(coin, at, engine::Quaternion::identity(),
                             globals->containers.chambers.Get());
}

/// Puts the coin on the ninja: the next physics step hands it over.
void CoinOntoTheNinja(engine::GameObject* coin) {
  game::Biped* biped = benchsupport::LiveNinja();
  if (coin && biped) coin->transform()->SetPosition(biped->transform()->position());
}

void BM_SavingFrames(benchmark::State& state) {
  // The point is the disk's flush: the folder must not live in memory.
  setenv("QT_BENCH_DATA_ON_DISK", "1", 1);
  std::filesystem::path dir = benchsupport::PrepareHeadless("save_frame_bench");
  engine::Options& o = engine::Options::current();
  o.freeMode = true;
  const int frames = START_FRAMES + EVENTS * FRAMES_PER_EVENT;
  o.replayFile = benchsupport::WriteWalkReplay(dir, frames + 200);
  int prefsWrites = 0, saveWrites = 0;
  engine::FileService::SetReplaceListener([&](const std::string& path) {
    if (path.ends_with("/prefs.json")) ++prefsWrites;
    if (path.ends_with("/save.dat")) ++saveWrites;
  });
  engine::Engine& e = engine::Engine::instance();
  if (!benchsupport::StartHeadless(o, dir, FRAME_SEC)) {
    state.SkipWithError("start-up failed");
    return;
  }
  const char* trace = std::getenv("QT_BENCH_TRACE");
  auto timed = [&](const char* what, int frame) {
    auto t0 = std::chrono::steady_clock::now();
    e.RunFrame(FRAME_SEC);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (trace && ms > 8.0) std::fprintf(stderr, "%s frame %d: %.2f ms\n", what, frame, ms);
    return ms;
  };

  engine::SceneManager::LoadSceneNow("title_menu");
  // The start: the title menu's first frames, then the game scene's. Scene loads are long
  // anyway; the frames between them are what a player sees stutter.
  double startWorst = 0;
  for (int i = 0; i < START_FRAMES; ++i) {
    engine::Scene* before = engine::SceneManager::GetActiveScene();
    double ms = timed("start", i);
    bool loaded = i == 0 || engine::SceneManager::GetActiveScene() != before;
    if (!loaded) startWorst = std::max(startWorst, ms);
  }
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  const engine::GameObject* coin =
      engine::AssetDatabase::LoadTemplate("templates/pickups/pickup_coin.json");
  if (!scene || scene->name() != "game_base" || !coin) {
    state.SkipWithError("the game scene did not start");
    return;
  }

  double entryWorst = 0, coinWorst = 0, otherWorst = 0;
  int coinsTaken = 0;
  for (auto _ : state) {
    for (int ev = 0; ev < EVENTS; ++ev) {
      benchsupport::KeepPlaying();
      bool coinEvent = ev % 2 == 1;
      int coinsBefore = Coins();
      engine::Handle<engine::GameObject> placed;
      // The coin shows for a few frames first; the entry happens at once.
      const int at = coinEvent ? 3 : 0;
      if (coinEvent)
        placed = CoinNearTheNinja(coin);
      else
        benchsupport::CarryIntoNextChamber();
      for (int f = 0; f < FRAMES_PER_EVENT; ++f) {
        if (coinEvent && f == at) CoinOntoTheNinja(placed.Get());
        double ms = timed(coinEvent ? "coin" : "entry", ev * FRAMES_PER_EVENT + f);
        bool inWindow = f >= at && f < at + EVENT_WINDOW;
        double& worst = !inWindow ? otherWorst : coinEvent ? coinWorst : entryWorst;
        worst = std::max(worst, ms);
      }
      if (coinEvent && Coins() > coinsBefore) ++coinsTaken;
    }
  }
  // Whatever is still on its way counts too.
  engine::FileService::FlushWrites();
  state.counters["start_worst_ms"] = startWorst;
  state.counters["entry_worst_ms"] = entryWorst;
  state.counters["coin_worst_ms"] = coinWorst;
  state.counters["other_worst_ms"] = otherWorst;
  state.counters["coins_taken"] = coinsTaken;
  state.counters["prefs_writes"] = prefsWrites;
  state.counters["save_writes"] = saveWrites;
  e.Shutdown();
  engine::FileService::SetReplaceListener(nullptr);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SavingFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

QT_BENCHMARK_MAIN()
