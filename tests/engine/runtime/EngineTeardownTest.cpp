// Ending a whole run of the game, the way programs end one: each case starts the game headless
// with its real start-up steps (window, audio, services), plays free mode for a while, then
// makes the calls it names and leaves the process through exit(), so that every static of the
// program is destroyed after them. Whatever the calls, the process ends cleanly, or, when the
// engine's modules were left running, fails with a message that says what is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineState.h"
#include "engine/runtime/Options.h"
#include "engine/runtime/Registry.h"

namespace engine {
namespace {

struct Ending {
  const char* name;
  std::function<void()> calls;
  /// True when the calls leave the engine's modules running past main.
  bool refused = false;
};

void PrintTo(const Ending& ending, std::ostream* os) {
  *os << ending.name;
}

/// Starts free mode headless in a fresh data folder and plays `frames` frames; the process
/// ends with the given calls and exit(0) (3 when the run itself failed).
[[noreturn]] void PlayThenEnd(const Ending& ending, const std::filesystem::path& dir, int frames) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  Log::SetEchoToStderr(false);
  std::filesystem::create_directories(dir);
  Options& o = Options::current();
  o = Options();
  o.headless = true;
  o.fixedDtSec = 1.0f / 60.0f;
  o.frames = frames;
  o.dataDir = dir.string();
  o.scene = "game_base";
  o.freeMode = true;
  Application::SetPersistentDataPath(o.dataDir);
  Application::SetHeadless(true);
  SceneManager::SetBuildList({"title_menu", "game_base"});
  Random::InitState(20261223);
  Prefs::Load();
  int rc = Registry::instance().RunStartUp(o);
  if (rc < 0) rc = Engine::instance().Run(o);
  ending.calls();
  std::filesystem::remove_all(dir);
  std::exit(rc == 0 ? 0 : 3);
}

class EngineTeardownTest : public ::testing::TestWithParam<Ending> {};

TEST_P(EngineTeardownTest, ARunEndsCleanlyOrSaysWhatIsMissing) {
  // Each run in a process of its own, started afresh, so nothing of this one is shared.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Ending& ending = GetParam();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("qt_teardown_" + std::to_string(::getpid()) + "_" + ending.name);
  if (ending.refused)
    EXPECT_EXIT(PlayThenEnd(ending, dir, 90), ::testing::ExitedWithCode(EXIT_FAILURE),
                "the program ended with [0-9]+ engine module\\(s\\) still running; call "
                "engine::Engine::instance\\(\\)\\.Shutdown\\(\\) before main returns");
  else
    EXPECT_EXIT(PlayThenEnd(ending, dir, 90), ::testing::ExitedWithCode(0), "");
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, EngineTeardownTest,
    ::testing::Values(Ending{"Shutdown", [] { Engine::instance().Shutdown(); }},
                      Ending{"ShutdownTwice",
                             [] {
                               Engine::instance().Shutdown();
                               Engine::instance().Shutdown();
                             }},
                      Ending{"ScenesDroppedThenShutdown",
                             [] {
                               SceneManager::UnloadAll();
                               Lifecycle::ResetAll();
                               Engine::instance().Shutdown();
                             }},
                      Ending{"StepsDroppedBeforeScenesThenShutdown",
                             [] {
                               Lifecycle::ResetAll();
                               SceneManager::UnloadAll();
                               AssetDatabase::Clear();
                               Engine::instance().Shutdown();
                             }},
                      Ending{"StateResetThenShutdown",
                             [] {
                               EngineState::Reset();
                               Engine::instance().Shutdown();
                             }},
                      // Objects left behind stay in the scene manager and the cache of
                      // templates, whichever statics are destroyed first.
                      Ending{"ShutdownThenObjectsLeftBehind",
                             [] {
                               Engine::instance().Shutdown();
                               GameObject* ninja =
                                   AssetDatabase::LoadTemplate("templates/biped.json");
                               SceneManager::CreateEmptyScene("left_behind");
                               Instantiate(ninja, Vector3{0, 0, 0}, Quaternion::identity());
                               Instantiate(AssetDatabase::LoadTemplate("chambers/start_hall.json"));
                               for (int i = 0; i < 10; ++i)
                                 Engine::instance().RunFrame(1.0f / 60.0f);
                             }},
                      Ending{"ScenesDroppedOnly",
                             [] {
                               SceneManager::UnloadAll();
                               Lifecycle::ResetAll();
                             },
                             true},
                      Ending{"NothingAtAll", [] {}, true}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
