#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace engine {

class Renderer;
class Camera;

/// Marks each renderer of its scene visible when its world bounds meet the view of an enabled
/// camera that draws its layer. Runs after the late frame step every frame, with or without a
/// drawing backend; without one (DrawList::drawing() off) it judges only the renderers whose
/// visibility is read (Renderer::WatchVisibility) and marks the others unseen.
class VisibilitySystem : public SceneSystem {
 public:
  explicit VisibilitySystem(Scene& scene) : _scene(scene) {}
  void AfterLateUpdate() override;

  /// The test used by the pass, for one renderer and camera.
  static bool IsSeenBy(const Renderer& r, const Camera& c);

 private:
  Scene& _scene;
  /// The cameras' views and culling masks of the present pass (kept to reuse their storage).
  std::vector<Bounds> _views;
  std::vector<unsigned> _masks;
};

}  // namespace engine
