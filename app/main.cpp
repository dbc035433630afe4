// quarterturn: the game's executable. Parses the command line, sets up the engine, runs the
// registration lists and their start-up steps (window, input, audio, game tools), then frames.

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/FileService.h"
#include "engine/platform/Heap.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Options.h"
#include "engine/runtime/Registry.h"
#include "game/GameRegistration.h"

namespace {

/// Where the log goes without --log, in the data folder; each run starts it afresh. A
/// browser's console keeps the log instead.
[[maybe_unused]] constexpr const char* DEFAULT_LOG_FILE = "quarterturn.log";

bool LoadBuildList(std::string& error) {
  const std::string rel = "settings/build.json";
  std::string text;
  try {
    text = engine::AssetDatabase::ReadFile(rel, engine::FileService::MAX_SETTINGS_BYTES);
  } catch (const engine::AssetError& e) {
    error = e.what();
    return false;
  }
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = rel + ": not valid JSON";
    return false;
  }
  auto scenes = j.is_object() ? j.find("scenes") : j.end();
  if (!j.is_object() || scenes == j.end() || !scenes->is_array()) {
    error = rel + ": scenes: expected a list of scene names";
    return false;
  }
  std::vector<std::string> names;
  for (size_t i = 0; i < scenes->size(); ++i) {
    if (!(*scenes)[i].is_string()) {
      error = rel + ": scenes[" + std::to_string(i) + "]: expected a scene name";
      return false;
    }
    names.push_back((*scenes)[i].get<std::string>());
  }
  engine::SceneManager::SetBuildList(std::move(names));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Options& o = engine::Options::current();
  std::string error;
  if (!o.Parse(argc, argv, error)) {
    std::fprintf(stderr, "quarterturn: %s (see --help)\n", error.c_str());
    return 2;
  }
  // The bot forks a branch for each simulation, and a huge page shared with a branch is split
  // at its first write there: its search ran a tenth slower on them.
  engine::Heap::TuneForGame(/*hugePages=*/!o.autoplay);
  if (o.help) {
    std::fputs(engine::Options::Usage().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("quarterturn %s\n", QT_VERSION_STRING);
    return 0;
  }
  // A player's terminal shows what needs their attention; the log file keeps every line.
  engine::Log::SetConsoleLevel(o.verbose ? engine::Log::Level::Info : engine::Log::Level::Warning);
  if (!o.logFile.empty() && !engine::Log::OpenFile(o.logFile)) {
    std::fprintf(stderr, "quarterturn: %s\n", engine::Log::fileError().c_str());
    return 2;
  }
  if (!o.dataDir.empty()) engine::Application::SetPersistentDataPath(o.dataDir);
#if !defined(__EMSCRIPTEN__)
  if (o.logFile.empty()) {
    std::string path = engine::Application::persistentDataPath() + "/" + DEFAULT_LOG_FILE;
    if (!engine::Log::OpenFile(path))
      engine::Log::Warning("app", "cannot write the log file " + path);
  }
#endif
  engine::Application::SetHeadless(o.headless);
  if (!LoadBuildList(error)) {
    std::fprintf(stderr, "quarterturn: %s\n", error.c_str());
    return 1;
  }
  // Headless runs are reproducible: the shared generator starts from a fixed seed.
  int32_t seed =
      o.rngSeedSet ? o.rngSeed
      : o.headless
          ? 20261223
          : static_cast<int32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  engine::Random::InitState(seed);
  // What the run was seeded with, for anything that must repeat it (the bot's search does).
  o.rngSeed = seed;
  engine::Prefs::Load();

  if (!game::RegisterEngineAndGame(error)) {
    std::fprintf(stderr, "quarterturn: %s\n", error.c_str());
    return 1;
  }
  int rc = engine::Registry::instance().RunStartUp(o);
  if (rc < 0) rc = engine::Engine::instance().Run(o);
  engine::Engine::instance().Shutdown();
  // A run whose saves did not reach their files did not succeed, whatever else it did.
  for (const std::string& line : engine::Registry::instance().RunExitChecks()) {
    engine::Log::Error("core", line);
    if (rc == 0) rc = 1;
  }
  std::string logError = engine::Log::CloseFile();
  if (!logError.empty() && !o.logFile.empty()) {
    std::fprintf(stderr, "quarterturn: the log file %s is incomplete: %s\n", o.logFile.c_str(),
                 logError.c_str());
    if (rc == 0) rc = 1;
  }
  return rc;
}
