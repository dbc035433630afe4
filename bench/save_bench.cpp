// The save path the game takes on every coin and purchase: the whole profile through the
// store (two serializations, one digest, a temporary file written, flushed, renamed over
// "save.dat", the folder flushed), against the floor of writing and flushing the same bytes in
// place. The store should cost at most twice the floor; the flushes dominate both.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "bench/BenchMain.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/services/DeviceIdentity.h"
#include "game/persistence/GameSaveManager.h"
#include "game/persistence/Profile.h"

namespace {

using game::BipedDesign;
using game::GameSaveManager;
using game::Profile;

/// A data folder of its own for the process, removed at exit.
struct BenchFolder {
  BenchFolder()
      : path(std::filesystem::temp_directory_path() /
             ("qt_save_bench_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
    engine::Log::SetEchoToStderr(false);
    engine::Application::SetPersistentDataPath(path.string());
    GameSaveManager::SetDeviceIdentity(
        engine::DeviceIdentity::Fixed("0123456789abcdef0123456789abcdef", 4242));
    GameSaveManager::Initialize();
  }
  ~BenchFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

BenchFolder& Folder() {
  static BenchFolder f;
  return f;
}

/// A profile as a player has it some weeks in: a full catalogue and a flock of designs.
std::shared_ptr<Profile> PlayedProfile() {
  auto p = std::make_shared<Profile>();
  p->SetCoins(1234);
  p->SetHighScore(87);
  p->SetUnlockedCostumes(std::vector<bool>(24, true));
  p->SetUnlockedEffects(std::vector<bool>(12, false));
  for (int i = 0; i < 12; ++i)
    p->bipedDesigns.emplace_back("Ninja " + std::to_string(i), i % 24, i % 12);
  return p;
}

void BM_SaveProfile(benchmark::State& state) {
  Folder();
  std::shared_ptr<Profile> profile = PlayedProfile();
  for (auto _ : state) {
    profile->SetCoins(profile->Coins() + 1);
    GameSaveManager::SaveResult r = GameSaveManager::SetObject("profile_data", profile);
    // The writer's thread does the file work; a save counts once the disk holds it, as the
    // floor's does.
    if (r) r = GameSaveManager::Flush();
    if (!r) {
      state.SkipWithError(r.error.c_str());
      break;
    }
  }
  state.counters["bytes"] =
      static_cast<double>(std::filesystem::file_size(GameSaveManager::FilePath()));
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareWriteAndFsync(benchmark::State& state) {
  Folder();
  GameSaveManager::SetObject("profile_data", PlayedProfile());
  GameSaveManager::SaveData data = *GameSaveManager::data();
  std::vector<uint8_t> bytes = *GameSaveManager::Encode(data).value;
  std::string path = (Folder().path / "bare.dat").string();
  for (auto _ : state) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 &&
              write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
              fsync(fd) == 0;
    if (fd >= 0) close(fd);
    if (!ok) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_BareWriteAndFsync)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// The CPU part of a save alone: both serializations and the digest.
void BM_EncodeProfile(benchmark::State& state) {
  Folder();
  GameSaveManager::SetObject("profile_data", PlayedProfile());
  GameSaveManager::SaveData data = *GameSaveManager::data();
  for (auto _ : state) benchmark::DoNotOptimize(GameSaveManager::Encode(data));
}
BENCHMARK(BM_EncodeProfile)->Unit(benchmark::kMicrosecond);

void BM_LoadProfile(benchmark::State& state) {
  Folder();
  GameSaveManager::SetObject("profile_data", PlayedProfile());
  for (auto _ : state) {
    GameSaveManager::Load();
    if (!GameSaveManager::IsDirty()) state.SkipWithError("the save did not load");
  }
}
BENCHMARK(BM_LoadProfile)->Unit(benchmark::kMicrosecond);

}  // namespace

QT_BENCHMARK_MAIN()
