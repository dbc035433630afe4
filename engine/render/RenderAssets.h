#pragma once

#include <memory>
#include <string>

namespace engine {

/// The loaders of the drawing assets ("texture", "sprite", "font", "material", "frames"), as the
/// AssetDatabase calls them; the engine's registration list installs them.
class RenderAssets {
 public:
  static std::shared_ptr<void> LoadTexture(const std::string& full, const std::string& rel,
                                           std::string& error);
  /// A sprite with its optional sidecar "<png>.json" (pixels per unit, pivot, border, rect).
  static std::shared_ptr<void> LoadSprite(const std::string& full, const std::string& rel,
                                          std::string& error);
  static std::shared_ptr<void> LoadFont(const std::string& full, const std::string& rel,
                                        std::string& error);
  static std::shared_ptr<void> LoadMaterial(const std::string& full, const std::string& rel,
                                            std::string& error);
  /// Animations of sprites ("frames", see SpriteFrames); every frame is loaded with the set.
  static std::shared_ptr<void> LoadSpriteFrames(const std::string& full, const std::string& rel,
                                                std::string& error);
};

}  // namespace engine
