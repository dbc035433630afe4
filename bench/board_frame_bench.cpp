// Frames of the title menu with the leaderboard open while the server takes 2 s over every
// answer: the exchange runs on the back-end client's worker, so no frame may wait for it.
// The menu runs paced at 60 frames a second for 15 s (the board is refreshed after 10 s, so
// requests are always in flight) and the answers arrive during the run. Reports mean, P99 and
// worst frame time (goal: worst under 16.7 ms) and how many answers were delivered.
// QT_BENCH_NORENDER=1 measures without drawing; QT_BENCH_TRACE=1 prints every frame over 8 ms.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/HeadlessRun.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Options.h"
#include "engine/runtime/Registry.h"
#include "engine/ui/Text.h"
#include "game/services/Leaderboard.h"

extern "C" const char* __lsan_default_options() {
  return "detect_leaks=0";
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr float FRAME_SEC = 1.0f / 60.0f;
constexpr int FRAMES = 900;
constexpr int REFRESH_EVERY = 600;

/// Answers like the real server, two seconds late.
class SlowServer {
 public:
  SlowServer() {
    auto late = [this](const httplib::Request& req, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      ++answered;
      std::string body = R"({"accepted":true})";
      if (req.path == "/v1/auth/device")
        body = R"({"userId":"u-bench","token":"qt1.u.4102444800.sig","expiresAt":4102444800})";
      else if (req.path.find("/top") != std::string::npos)
        body = R"({"entries":[{"userId":"u1","rank":1,"country":"NZ",)"
               R"("attributes":{"NAME_ATTR":"SlowLynx","SCORE_ATTR":77}}]})";
      else if (req.path.find("/around-me") != std::string::npos)
        body = R"({"entries":[{"userId":"u-bench","rank":9,"country":"NZ",)"
               R"("attributes":{"NAME_ATTR":"Me","SCORE_ATTR":3}}]})";
      res.set_content(body, "application/json");
    };
    _server.Get(".*", late);
    _server.Post(".*", late);
    _server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
  }
  ~SlowServer() {
    _server.stop();
    _thread.join();
  }
  int port = 0;
  std::atomic<int> answered{0};

 private:
  httplib::Server _server;
  std::thread _thread;
};

/// `open`: the board open and asking; otherwise the same menu with the board closed, the
/// baseline that tells the machine's own hiccups from the exchange's.
void MenuFrames(benchmark::State& state, bool open) {
  // The sign-in stores "user_id": the data folder is in memory, so that the preferences'
  // flush at the end of that frame is not what gets measured.
  std::filesystem::path dir = benchsupport::PrepareHeadless("board_frame_bench");
  SlowServer slow;
  engine::Options& o = engine::Options::current();
  o.backendUrl = "http://127.0.0.1:" + std::to_string(slow.port);
  engine::Engine& e = engine::Engine::instance();
  if (!benchsupport::StartHeadless(o, dir, FRAME_SEC))
    return state.SkipWithError("start-up failed");
  engine::SceneManager::LoadSceneNow("title_menu");
  for (int i = 0; i < 30; ++i) e.RunFrame(FRAME_SEC);
  std::vector<game::Leaderboard*> boards;
  engine::Lifecycle::FindObjectsOfType(boards, true);
  if (boards.empty()) return state.SkipWithError("the title menu has no leaderboard");
  game::Leaderboard* board = boards.front();
  // Opened and settled (its pop-in, its first glyphs) before the measured frames.
  if (open) board->gameObject()->SetActive(true);
  for (int i = 0; i < 30; ++i) e.RunFrame(FRAME_SEC);

  std::vector<double> ms;
  int frame = 0;
  auto next = Clock::now();
  for (auto _ : state) {
    if (open && frame % REFRESH_EVERY == 0) board->showLeaderboard();
    auto t0 = Clock::now();
    e.RunFrame(FRAME_SEC);
    double sec = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(sec);
    ms.push_back(sec * 1000);
    if (std::getenv("QT_BENCH_TRACE") && sec > 0.008)
      std::fprintf(stderr, "frame %d: %.2f ms (answers so far %d)\n", frame, sec * 1000.0,
                   slow.answered.load());
    ++frame;
    // Paced like a window at 60 Hz, so the answers arrive while frames run.
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
  }
  benchsupport::CountFrameTimes(state, std::move(ms));
  state.counters["answers"] = slow.answered.load();
  engine::Text* rank = board->my_rank_text.Get();
  state.SetLabel(std::string("own rank shown: ") + (rank ? rank->text() : "?"));
  e.Shutdown();
  std::filesystem::remove_all(dir);
}
void BM_BoardOpenSlowServer(benchmark::State& state) {
  MenuFrames(state, true);
}
void BM_MenuBoardClosed(benchmark::State& state) {
  MenuFrames(state, false);
}
BENCHMARK(BM_BoardOpenSlowServer)
    ->Iterations(FRAMES)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuBoardClosed)->Iterations(FRAMES)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

QT_BENCHMARK_MAIN()
