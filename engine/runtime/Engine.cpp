#include "engine/runtime/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/audio/Music.h"
#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/FileService.h"
#include "engine/platform/MainLoop.h"
#include "engine/runtime/Registry.h"

namespace engine {

Engine& Engine::instance() {
  static Engine e;
  return e;
}

Engine::~Engine() {
  if (_modules.empty()) return;
  // This runs among the statics' destructors, in no order we choose: the music, the log and
  // the services a module's teardown writes to may be gone already, and stopping it anyway
  // corrupted the heap. A run ended by dropping scenes (SceneManager::UnloadAll,
  // Lifecycle::ResetAll) still has its window, audio device and services running.
  std::fflush(nullptr);
  std::fprintf(stderr,
               "[engine] the program ended with %zu engine module(s) still running; call "
               "engine::Engine::instance().Shutdown() before main returns\n",
               _modules.size());
  std::_Exit(EXIT_FAILURE);
}

void Engine::AddModule(std::unique_ptr<EngineModule> m) {
  _modules.push_back(std::move(m));
}

Report Engine::BuildReport() const {
  Report r;
  r.SetInt("frames", static_cast<long long>(_frameIndex));
  Scene* s = SceneManager::GetActiveScene();
  if (s)
    r.SetString("scene", s->name());
  else
    r.SetNull("scene");
  Registry::instance().BuildReport(r);
  r.SetFloat("timeScale", Time::timeScale());
  if (Music::playing())
    r.SetString("music", Music::current());
  else
    r.SetNull("music");
  r.SetFloat("musicVolume", Music::EffectiveVolume());
  return r;
}

void Engine::RunFrame(float dtSec) {
  // Writes the disk finished since the last frame report back on the main loop.
  FileService::DeliverWrites();
  for (auto& m : _modules) m->BeginFrame(_frameIndex);
  int steps = Time::BeginFrame(dtSec);
  Lifecycle::RunPendingStarts();
  for (int i = 0; i < steps; ++i) {
    Time::BeginFixedStep();
    Lifecycle::RunFixedUpdate();
    for (Scene* s : Lifecycle::LoadedScenes())
      for (size_t k = 0; k < s->systems().size(); ++k)
        s->systems()[k].second->FixedStep(Time::fixedDeltaTime());
    Time::EndFixedStep();
    Lifecycle::RunPendingStarts();
  }
  Lifecycle::RunUpdate();
  Lifecycle::RunLateUpdate();
  for (Scene* s : Lifecycle::LoadedScenes())
    for (size_t k = 0; k < s->systems().size(); ++k) s->systems()[k].second->AfterLateUpdate();
  for (Scene* s : Lifecycle::LoadedScenes())
    for (size_t k = 0; k < s->systems().size(); ++k) s->systems()[k].second->BeforeDraw();
  for (auto& m : _modules) m->AfterLateUpdate();
  for (auto& m : _modules) m->Render();
  Lifecycle::RunGUI();
  for (auto& m : _modules) m->AfterGUI(_frameIndex);
  for (Scene* s : Lifecycle::LoadedScenes())
    for (size_t k = 0; k < s->systems().size(); ++k) s->systems()[k].second->AfterDraw();
  Lifecycle::EndOfFrame();
  Prefs::SaveInBackground();
  for (auto& m : _modules) m->EndFrame();
  ++_frameIndex;
}

int Engine::Run(const Options& o) {
  std::string first = o.scene;
  if (first.empty())
    first = SceneManager::buildList().empty() ? "title_menu" : SceneManager::buildList()[0];
  using Clock = std::chrono::steady_clock;
  try {
    SceneManager::LoadSceneNow(first);
  } catch (const AssetError& e) {
    Log::Error("assets", e.what());
    return 1;
  }
  struct Pacing {
    Clock::time_point last, next;
    int rc = -1;
  };
  auto pacing = std::make_shared<Pacing>();
  pacing->last = pacing->next = Clock::now();
  // One pass of the loop; false once the run is over (frame count, quit, a bad asset).
  auto frame = [this, &o, pacing]() -> bool {
    if (o.frames >= 0 && _frameIndex >= static_cast<uint64_t>(o.frames)) return false;
    Pacing& p = *pacing;
    try {
      auto now = Clock::now();
      float dt =
          o.fixedDtSec > 0 ? o.fixedDtSec : std::chrono::duration<float>(now - p.last).count();
      if (_frameIndex == 0 && o.fixedDtSec <= 0) dt = 1.0f / 60.0f;
      p.last = now;
      RunFrame(dt);
    } catch (const AssetError& e) {
      Log::Error("assets", e.what());
      p.rc = 1;
      return false;
    }
    if (Application::quitRequested()) return false;
    for (auto& m : _modules)
      if (m->WantsQuit()) return false;
    if (MainLoop::OwnedByHost()) return true;
    // Pace to the target frame rate without drifting: deadlines advance by whole periods.
    int fps = Application::targetFrameRate();
    bool paced = false;
    for (auto& m : _modules) paced = paced || m->PacesFrames();
    if (paced) {
      p.next = Clock::now();
    } else if (!o.headless && fps > 0) {
      auto period =
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
      p.next += period;
      auto t = Clock::now();
      if (p.next > t)
        std::this_thread::sleep_until(p.next);
      else if (t - p.next > period * 4)
        p.next = t;
    }
    return true;
  };
  auto finish = [this, &o, pacing]() -> int {
    if (pacing->rc >= 0) return pacing->rc;
    if (!o.reportFile.empty()) {
      FileWriteResult written =
          FileService::WriteOutput(o.reportFile, BuildReport().ToJson() + "\n");
      if (!written) {
        Log::Error("core", "the report was not written: " + written.error);
        return 1;
      }
    }
    int rc = Application::exitCode();
    // In a browser nothing after Run gets to tear down, so the end of the loop does.
    if (MainLoop::OwnedByHost()) Shutdown();
    return rc;
  };
  return MainLoop::Run(frame, finish);
}

void Engine::Shutdown() {
  SceneManager::UnloadAll();
  AssetDatabase::Clear();
  Lifecycle::ResetAll();
  for (auto& m : _modules) m->Shutdown();
  _modules.clear();
  // Everything still on its way to the disk lands, and reports, before the run ends.
  FileService::FlushWrites();
  if (Prefs::dirty()) Prefs::Save();
}

}  // namespace engine
