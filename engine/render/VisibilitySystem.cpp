#include "engine/render/VisibilitySystem.h"

#include <vector>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {

bool VisibilitySystem::IsSeenBy(const Renderer& r, const Camera& c) {
  int layer = r.gameObject()->layer();
  if (((static_cast<unsigned>(c.cullingMask()) >> layer) & 1u) == 0) return false;
  return r.bounds().Intersects(c.ViewBounds());
}

void VisibilitySystem::AfterLateUpdate() {
  // Nothing else reads the pass when nothing is drawn: the sky, glows and walls that no game
  // rule asks about need no bounds then.
  const bool everyRenderer = DrawList::drawing();
  _views.clear();
  _masks.clear();
  for (Camera* c : Camera::allCameras()) {
    _views.push_back(c->ViewBounds());
    _masks.push_back(static_cast<unsigned>(c->cullingMask()));
  }
  const std::vector<Bounds>& views = _views;
  const std::vector<unsigned>& masks = _masks;
  for (Renderer* r : Renderer::all()) {
    // Unjudged and already unseen (most renderers of a run without drawing): nothing to write,
    // whichever pass it belongs to.
    const bool judged = everyRenderer || r->_visibilityWatched;
    if (!judged && !r->_visible) continue;
    // Renderers moved to a scene without its own pass (kept alive across loads) are done here.
    Scene* s = r->scene();
    if (s != &_scene && (!s || s->FindSystem<VisibilitySystem>())) continue;
    bool seen = false;
    if (!judged) {
      r->_visible = false;
      continue;
    }
    if (r->isActiveAndEnabled()) {
      unsigned bit = 1u << r->gameObject()->layer();
      r->_passBounds = r->bounds();
      r->_passFrame = Time::frameCount();
      for (size_t i = 0; i < views.size() && !seen; ++i)
        seen = (masks[i] & bit) != 0 && r->_passBounds.Intersects(views[i]);
    }
    r->_visible = seen;
  }
}

}  // namespace engine
