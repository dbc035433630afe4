/*
 * Publishes the configured size as the screen's at each frame start.
 */
#include "engine/render/null/NullRenderDevice.h"

#include "engine/core/Screen.h"

namespace engine {

void NullRenderDevice::BeginFrame() {
  Screen::Set(_width, _height, 1.0f);
}

}  // namespace engine
