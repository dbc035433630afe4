// Start to first frame: the game as a player starts it headless (`quarterturn --headless
// --frames 1`: the title menu; with `--free`: straight into a game), timed from the start of
// the process to its exit after the first frame, beside bench/bare/bare_sdl_frame, a program
// that only opens SDL's video, a renderer with an offscreen target and a font, draws one line
// and quits. Goal: the game within 3x the bare program ("ratio"). Every iteration runs both,
// one after the other, so that the machine's load weighs on both alike. Both draw with the
// software renderer on the offscreen video driver; SDL_AUDIODRIVER is cleared, so the game
// picks its audio driver itself as on a machine without sound.
// QT_BENCH_BEFORE=/path/to/another/quarterturn times that build as well, in the same run
// ("before_ms"), e.g. one built from an older commit.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

/// The environment of the benchmark with the drivers fixed and the audio driver left open.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    if (kv.starts_with("SDL_VIDEODRIVER=") || kv.starts_with("SDL_RENDER_DRIVER=") ||
        kv.starts_with("SDL_AUDIODRIVER="))
      continue;
    env.push_back(kv);
  }
  env.push_back("SDL_VIDEODRIVER=offscreen");
  env.push_back("SDL_RENDER_DRIVER=software");
  return env;
}

/// Runs `args` to its end with its output discarded; the wall time in seconds, or a negative
/// value when it could not start or failed.
double TimeRun(const std::vector<std::string>& args) {
  static const std::vector<std::string> envStrings = ChildEnvironment();
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_StartToFirstFrame(benchmark::State& state) {
  const bool free = state.range(0) != 0;
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("startup_bench-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto gameArgs = [&](const std::string& exe) {
    std::vector<std::string> a = {exe, "--headless", "--frames", "1", "--data-dir", dir.string()};
    if (free) a.push_back("--free");
    return a;
  };
  const std::vector<std::string> game = gameArgs(QT_GAME_EXE);
  const std::vector<std::string> bare = {QT_BARE_EXE, QT_ASSETS_DIR "/fonts/DejaVuSans.ttf"};
  const char* beforeExe = std::getenv("QT_BENCH_BEFORE");
  const std::vector<std::string> before =
      beforeExe ? gameArgs(beforeExe) : std::vector<std::string>{};

  // The first run makes the data folder's files and fills the page cache for all three.
  if (TimeRun(game) < 0 || TimeRun(bare) < 0 || (beforeExe && TimeRun(before) < 0)) {
    state.SkipWithError("a program failed to run");
    return;
  }
  double gameSum = 0, bareSum = 0, beforeSum = 0;
  for (auto _ : state) {
    double g = TimeRun(game);
    double b = TimeRun(bare);
    double o = beforeExe ? TimeRun(before) : 0.0;
    if (g < 0 || b < 0 || o < 0) {
      state.SkipWithError("a program failed to run");
      break;
    }
    state.SetIterationTime(g);
    gameSum += g;
    bareSum += b;
    beforeSum += o;
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0 && bareSum > 0) {
    state.counters["game_ms"] = gameSum / n * 1000.0;
    state.counters["bare_ms"] = bareSum / n * 1000.0;
    state.counters["ratio"] = gameSum / bareSum;
    if (beforeExe) state.counters["before_ms"] = beforeSum / n * 1000.0;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartToFirstFrame)
    ->ArgName("free")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
