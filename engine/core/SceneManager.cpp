#include "engine/core/SceneManager.h"

#include <memory>
#include <optional>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
struct Sm {
  std::vector<std::string> build;
  std::unique_ptr<Scene> active;
  std::unique_ptr<Scene> persistent;
  std::optional<std::string> pending;
};
// Never destroyed: scenes still loaded when the program ends stay as they are. Destroying them
// among the statics' destructors, in an order nobody chose, ran components' destructors against
// registries (renderers, cameras, canvases, the objects' own) that were already gone.
Sm& M() {
  static Sm* m = new Sm;
  return *m;
}
}  // namespace

void SceneManager::SetBuildList(std::vector<std::string> names) {
  M().build = std::move(names);
}
const std::vector<std::string>& SceneManager::buildList() {
  return M().build;
}

int SceneManager::BuildIndexOf(const std::string& name) {
  auto& b = M().build;
  for (size_t i = 0; i < b.size(); ++i)
    if (b[i] == name) return static_cast<int>(i);
  return -1;
}

void SceneManager::LoadScene(const std::string& name) {
  M().pending = name;
}

void SceneManager::LoadScene(int buildIndex) {
  auto& b = M().build;
  if (buildIndex < 0 || buildIndex >= static_cast<int>(b.size())) {
    Log::Error("scene", "no scene at build index " + std::to_string(buildIndex));
    return;
  }
  M().pending = b[static_cast<size_t>(buildIndex)];
}

Scene* SceneManager::GetActiveScene() {
  return M().active.get();
}

Scene* SceneManager::persistentScene() {
  auto& m = M();
  if (!m.persistent) m.persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  return m.persistent.get();
}

bool SceneManager::loadPending() {
  return M().pending.has_value();
}

void SceneManager::LoadSceneNow(const std::string& name) {
  auto& m = M();
  m.pending.reset();
  auto next = std::make_unique<Scene>(name, BuildIndexOf(name));
  std::string rel = "scenes/" + name + ".json";
  next->SetPath(rel);
  // The new scene is built whole before the old one goes, so a bad file leaves nothing half-made.
  SceneLoader::LoadInto(*next, rel);
  if (m.active) {
    Lifecycle::DestroyScene(m.active.get());
    m.active.reset();
  }
  m.active = std::move(next);
  Log::Info("scene", "loaded " + name);
  Time::MarkLevelLoaded();
  Lifecycle::ActivateRoots(m.active.get());
  sceneLoaded.Invoke(m.active.get(), LoadSceneMode::Single);
}

void SceneManager::ProcessPendingLoad() {
  auto& m = M();
  if (!m.pending) return;
  std::string name = *m.pending;
  LoadSceneNow(name);
}

void SceneManager::ReloadActiveScene() {
  Scene* active = GetActiveScene();
  if (!active) return;
  // A scene outside the build list has no index to load by; its name still finds it.
  if (active->buildIndex() >= 0)
    LoadScene(active->buildIndex());
  else
    LoadScene(active->name());
}

Scene* SceneManager::CreateEmptyScene(const std::string& name) {
  auto& m = M();
  m.pending.reset();
  if (m.active) {
    Lifecycle::DestroyScene(m.active.get());
    m.active.reset();
  }
  m.active = std::make_unique<Scene>(name, BuildIndexOf(name));
  Time::MarkLevelLoaded();
  return m.active.get();
}

void SceneManager::UnloadAll() {
  auto& m = M();
  m.pending.reset();
  if (m.active) {
    Lifecycle::DestroyScene(m.active.get());
    m.active.reset();
  }
  if (m.persistent) {
    Lifecycle::DestroyScene(m.persistent.get());
    m.persistent.reset();
  }
}

}  // namespace engine
