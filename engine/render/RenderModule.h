#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/runtime/Engine.h"

namespace engine {

/// The frame loop's drawing: the world after the late frame step, the screen-space list after
/// the GUI pass, then screenshots (read before presenting) and the present.
class RenderModule : public EngineModule {
 public:
  explicit RenderModule(std::unique_ptr<RenderDevice> device);
  void BeginFrame(uint64_t frameIndex) override;
  void Render() override;
  void AfterGUI(uint64_t frameIndex) override;
  bool PacesFrames() const override { return _device->pacesFrames(); }
  void Shutdown() override;

  /// Writes frame `frame` to `path` as a PNG (repeatable, several per frame allowed).
  void AddScreenshot(int frame, std::string path);
  RenderDevice& device() { return *_device; }
  RenderPipeline& pipeline() { return _pipeline; }

  /// Writes RGBA8 rows (top first) as a PNG; false with `error` set on failure.
  static bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width,
                       int height, std::string& error);

 private:
  std::unique_ptr<RenderDevice> _device;
  RenderPipeline _pipeline;
  std::vector<std::pair<int, std::string>> _screenshots;
  uint64_t _lastFrame = 0;
  bool _warnedNoPixels = false;
};

}  // namespace engine
