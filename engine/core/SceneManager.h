#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class Scene;

enum class LoadSceneMode { Single = 0, Additive = 1 };

/// Scenes by name (assets/scenes/<name>.json) or by index in the build list
/// (assets/settings/build.json). Loads take effect at the end of the frame and replace the
/// active scene whole; objects kept alive with DontDestroyOnLoad stay.
class SceneManager {
 public:
  static void SetBuildList(std::vector<std::string> names);
  static const std::vector<std::string>& buildList();
  static int BuildIndexOf(const std::string& name);

  static void LoadScene(const std::string& name);
  static void LoadScene(int buildIndex);
  /// Loads the active scene again (at the end of the frame); nothing without one.
  static void ReloadActiveScene();
  static Scene* GetActiveScene();
  /// The scene holding the objects kept alive across loads.
  static Scene* persistentScene();
  static bool loadPending();

  /// Raised after the new scene's objects ran their creation steps, before their start steps.
  static inline Event<Scene*, LoadSceneMode> sceneLoaded;

  /// Loads at once (used for the first scene and by tests). Throws AssetError on bad files.
  static void LoadSceneNow(const std::string& name);
  /// Performs a pending load (end of frame). Throws AssetError on bad files.
  static void ProcessPendingLoad();
  /// Replaces the active scene by an empty one at once (tests, tools).
  static Scene* CreateEmptyScene(const std::string& name);
  /// Drops every scene and object (tests, shutdown).
  static void UnloadAll();
};

}  // namespace engine
