#pragma once

// The clean slate every engine and game test starts from and leaves behind.

#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"

namespace testsupport {

/// Drops every scene and object, the loaded templates and assets, and the lists of components
/// the frame loop steps.
inline void DropWorld() {
  engine::SceneManager::UnloadAll();
  engine::AssetDatabase::Clear();
  engine::Lifecycle::ResetAll();
}

}  // namespace testsupport
