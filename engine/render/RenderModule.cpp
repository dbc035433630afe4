/*
 * Drives a frame's drawing in the order device start, world, overlay, screenshots, present. World
 * and overlay are skipped on a null device, while its start and present are still called.
 * Screenshot requests wait in a list that is matched against the frame number and emptied at
 * shutdown.
 */
#include "engine/render/RenderModule.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/ImageCodec.h"

namespace engine {

RenderModule::RenderModule(std::unique_ptr<RenderDevice> device) : _device(std::move(device)) {
  // A run that draws nothing builds nothing to draw: the visibility pass still runs, as game
  // rules depend on it, but no renderer or canvas fills a list.
  DrawList::SetDrawing(!_device->IsNull());
}

void RenderModule::AddScreenshot(int frame, std::string path) {
  _screenshots.emplace_back(frame, std::move(path));
}

void RenderModule::BeginFrame(uint64_t frameIndex) {
  _device->BeginFrame();
}

void RenderModule::Render() {
  if (!_device->IsNull()) _pipeline.DrawWorld(*_device);
}

bool RenderModule::WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h,
                            std::string& error) {
  return ImageCodec::WritePng(path, rgba, w, h, error);
}

void RenderModule::AfterGUI(uint64_t frameIndex) {
  if (!_device->IsNull()) _pipeline.DrawOverlay(*_device, DrawList::Current());
  // Shutdown tells by this number which requests were never reached.
  _lastFrame = frameIndex;
  bool any = false;
  for (auto& [f, p] : _screenshots) any = any || static_cast<uint64_t>(f) == frameIndex;
  if (any) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // One read serves all screenshots of the frame, and frames without a request skip it.
    bool ok = _device->ReadPixels(px, w, h);
    for (auto& [f, path] : _screenshots) {
      if (static_cast<uint64_t>(f) != frameIndex) continue;
      std::string error = ok ? "" : "the drawing backend has no pixels (--no-render)";
      if (ok && WritePng(path, px, w, h, error)) {
        Log::Info("render", "screenshot of frame " + std::to_string(f) + " written to " + path);
      } else {
        Log::Error("render", "cannot write screenshot " + path + ": " + error);
        Application::Quit(1);
      }
    }
  }
  _device->Present();
}

void RenderModule::Shutdown() {
  // The drawing flag lives outside this module, so what the constructor switched off for a null
  // device is switched on again here.
  DrawList::SetDrawing(true);
  // With a last frame of 99, a request for frame 120 is reported, while one for 99 was already
  // handled by AfterGUI.
  for (auto& [f, path] : _screenshots)
    if (static_cast<uint64_t>(f) > _lastFrame)
      Log::Warning("render", "screenshot " + path + " not taken: the run ended before frame " +
                                 std::to_string(f));
  _screenshots.clear();
}

}  // namespace engine
