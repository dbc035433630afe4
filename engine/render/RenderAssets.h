#pragma once

namespace engine {

/// Registers the loaders of the drawing assets ("texture", "sprite", "font", "material") with
/// the AssetDatabase. Runs from a static initialiser; calling it again is harmless.
class RenderAssets {
 public:
  static bool Register();
};

}  // namespace engine
