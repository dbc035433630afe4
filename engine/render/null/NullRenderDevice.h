#pragma once

#include "engine/render/RenderDevice.h"

namespace engine {

/// Draws nothing; keeps the configured size so cameras and visibility behave as with a window.
class NullRenderDevice : public RenderDevice {
 public:
  NullRenderDevice(int width, int height) : _width(width), _height(height) {}
  bool IsNull() const override { return true; }
  int width() const override { return _width; }
  int height() const override { return _height; }
  void BeginFrame() override;
  void Clear(Color) override {}
  void DrawTriangles(const Vertex2D*, size_t, const int*, size_t, const Texture*,
                     const Rect*) override {}
  void DrawText(const DrawList::Command&) override {}
  bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
  void Present() override {}
  std::string rendererName() const override { return "null"; }

 private:
  int _width, _height;
};

}  // namespace engine
