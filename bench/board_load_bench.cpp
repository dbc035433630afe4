// Load on quarterturn-server over loopback: board reads (top three) and score uploads from 32
// keep-alive connections, against the SQLite store and against Redis. Each benchmark starts
// its own server (and redis-server) on free loopback ports in a temporary folder, signs in
// enough players that no one passes the per-user rate limit (16,384 for reads, 8,192 for
// uploads; a 429 fails the run), then runs for a bounded time and
// count. Reports requests per second and P50/P99/worst latency; goals on these machines:
// reads >= 30,000/s with P99 <= 5 ms, uploads >= 5,000/s with P99 <= 10 ms.
// QT_LOAD_SECONDS (default 5) and QT_LOAD_CONNECTIONS (default 32) change the run;
// QT_LOAD_MAX_REQUESTS bounds the count (default 2,000,000 per run).

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchMain.h"
#include "tests/support/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

/// The status of the last refused request (0: none), to say why a run failed.
std::atomic<int> g_lastRefusal{0};

double EnvNumber(const char* name, double fallback) {
  const char* v = std::getenv(name);
  double d = v ? std::atof(v) : 0;
  return d > 0 ? d : fallback;
}

std::filesystem::path Folder(const std::string& name) {
  auto p = std::filesystem::temp_directory_path() /
           ("board_load_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

/// A server (and its Redis) for one benchmark, gone with it.
struct LoadServer {
  testsupport::ChildProcess server;
  testsupport::RedisServer redis;
  std::filesystem::path folder;
  int port = 0;

  bool Start(const std::string& store) {
    folder = Folder(store);
    std::string location = "sqlite:" + (folder / "board.db").string();
    if (store == "redis") {
      if (!redis.Start((folder / "redis").string())) return false;
      location = "redis://127.0.0.1:" + std::to_string(redis.port);
    }
    std::string portFile = (folder / "port").string();
    // Sign-ins come from one address here, so their per-address limit is lifted; the per-user
    // limits stay as shipped.
    if (!server.Start(
            {QT_SERVER_EXE, "--listen", "127.0.0.1:0", "--port-file", portFile, "--store", location,
             "--threads", "64", "--auth-rate", "1000000", "--auth-burst", "1000000"},
            {"QT_SERVER_SECRET=load-test-secret-0123456789abcdef"},
            (folder / "server.log").string()))
      return false;
    std::string line = testsupport::WaitForLine(portFile);
    if (line.empty()) return false;
    port = std::stoi(line);
    return testsupport::WaitForPort(port);
  }
  ~LoadServer() {
    server.Stop();
    redis.Stop();
    std::filesystem::remove_all(folder);
  }
};

struct Player {
  std::string token;
};

std::vector<Player> SignIn(int port, int count) {
  std::vector<Player> players(static_cast<size_t>(count));
  std::vector<std::thread> workers;
  const int threads = 8;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      httplib::Client c("127.0.0.1", port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      for (int i = t; i < count; i += threads) {
        std::string body = "{\"deviceId\":\"load-device-" + std::to_string(100000000 + i) + "\"}";
        auto r = c.Post("/v1/auth/device", body, "application/json");
        if (r && r->status == 200)
          players[static_cast<size_t>(i)].token =
              nlohmann::json::parse(r->body)["token"].get<std::string>();
      }
    });
  }
  for (auto& w : workers) w.join();
  return players;
}

/// Runs `connections` keep-alive clients for the time (or count) given; each request is made
/// by `send(client, player index, sequence)` and must answer 200.
template <class Send>
void RunLoad(benchmark::State& state, const char* what, int port,
             const std::vector<Player>& players, Send send) {
  const int connections = static_cast<int>(EnvNumber("QT_LOAD_CONNECTIONS", 32));
  const double seconds = EnvNumber("QT_LOAD_SECONDS", 5);
  const long long maxRequests = static_cast<long long>(EnvNumber("QT_LOAD_MAX_REQUESTS", 2e6));
  std::atomic<long long> issued{0}, failed{0};
  std::atomic<bool> stop{false};
  std::mutex merge;
  std::vector<double> latencies;
  auto start = Clock::now();
  std::vector<std::thread> clients;
  double lastPrint = -1;
  for (int c = 0; c < connections; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(10, 0);
      std::vector<double> mine;
      mine.reserve(1 << 16);
      // Each connection plays its own share of the players, in turn.
      size_t share = players.size() / static_cast<size_t>(connections);
      for (long long seq = 0; !stop.load(std::memory_order_relaxed); ++seq) {
        if (issued.fetch_add(1, std::memory_order_relaxed) >= maxRequests) break;
        size_t player = static_cast<size_t>(c) * share + static_cast<size_t>(seq) % share;
        auto t0 = Clock::now();
        bool ok = send(client, players[player], seq);
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!ok) failed.fetch_add(1, std::memory_order_relaxed);
      }
      std::lock_guard lock(merge);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  }
  // Progress, once a second, with the time left.
  while (!stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (elapsed >= seconds || issued.load() >= maxRequests) stop = true;
    if (elapsed - lastPrint >= 1 || stop) {
      lastPrint = elapsed;
      std::fprintf(stderr, "\r%s: %5.1f s of %.1f s, %lld requests, %.1f s left   ", what, elapsed,
                   seconds, issued.load(), std::max(0.0, seconds - elapsed));
    }
  }
  for (auto& t : clients) t.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::fprintf(stderr, "\n");
  std::sort(latencies.begin(), latencies.end());
  auto pct = [&](double p) {
    return latencies.empty() ? 0.0
                             : latencies[std::min(latencies.size() - 1,
                                                  static_cast<size_t>(p * latencies.size()))];
  };
  state.SetIterationTime(elapsed);
  state.counters["requests_per_s"] = static_cast<double>(latencies.size()) / elapsed;
  state.counters["p50_ms"] = pct(0.50);
  state.counters["p99_ms"] = pct(0.99);
  state.counters["worst_ms"] = latencies.empty() ? 0 : latencies.back();
  state.counters["failed"] = static_cast<double>(failed.load());
  state.counters["connections"] = connections;
  if (failed.load() > 0)
    state.SkipWithError(
        ("some requests failed (last refusal: status " + std::to_string(g_lastRefusal.load()) + ")")
            .c_str());
}

void BM_BoardReads(benchmark::State& state, const char* store) {
  LoadServer server;
  if (!server.Start(store)) return state.SkipWithError("the server did not start");
  auto players = SignIn(server.port, 16384);
  // A board worth reading: every player with a score.
  {
    httplib::Client c("127.0.0.1", server.port);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    for (size_t i = 0; i < players.size(); i += 8)
      c.Post("/v1/events", {{"Authorization", "Bearer " + players[i].token}},
             "{\"eventKey\":\"SCORE_EVT\",\"attributes\":{\"SCORE_ATTR\":\"" + std::to_string(i) +
                 "\",\"NAME_ATTR\":\"Player" + std::to_string(i) + "\"}}",
             "application/json");
  }
  for (auto _ : state)
    RunLoad(state, (std::string("reads, ") + store).c_str(), server.port, players,
            [](httplib::Client& c, const Player& p, long long) {
              auto r = c.Get("/v1/leaderboards/HIGH_SCORE_LBA/top?count=3",
                             {{"Authorization", "Bearer " + p.token}});
              if (r && r->status != 200) g_lastRefusal = r->status;
              return r && r->status == 200;
            });
}

void BM_ScoreUploads(benchmark::State& state, const char* store) {
  LoadServer server;
  if (!server.Start(store)) return state.SkipWithError("the server did not start");
  auto players = SignIn(server.port, 8192);
  for (auto _ : state)
    RunLoad(state, (std::string("uploads, ") + store).c_str(), server.port, players,
            [](httplib::Client& c, const Player& p, long long seq) {
              std::string body = "{\"eventKey\":\"SCORE_EVT\",\"attributes\":{\"SCORE_ATTR\":\"" +
                                 std::to_string(seq) + "\",\"NAME_ATTR\":\"LoadTester\"}}";
              auto r = c.Post("/v1/events", {{"Authorization", "Bearer " + p.token}}, body,
                              "application/json");
              if (r && r->status != 200) g_lastRefusal = r->status;
              return r && r->status == 200;
            });
}

BENCHMARK_CAPTURE(BM_BoardReads, sqlite, "sqlite")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_BoardReads, redis, "redis")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ScoreUploads, sqlite, "sqlite")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ScoreUploads, redis, "redis")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

QT_BENCHMARK_MAIN()
