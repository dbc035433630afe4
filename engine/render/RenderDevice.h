#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

class Texture;

/// What the drawing pipeline draws with: a null device (no SDL), an SDL offscreen target or an
/// SDL window. Positions are pixels of the drawable with the origin at the BOTTOM-left.
class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  virtual bool IsNull() const { return false; }
  /// Drawable size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  /// Starts a frame: follows a resized window and publishes the size to Screen.
  virtual void BeginFrame() = 0;
  virtual void Clear(Color c) = 0;
  /// Indices point into `vertices`; `clip` (pixels, origin bottom-left) limits the drawing.
  virtual void DrawTriangles(const Vertex2D* vertices, size_t vertexCount, const int* indices,
                             size_t indexCount, const Texture* texture,
                             const Rect* clip = nullptr) = 0;
  /// Clears to `clear` and draws the camera's static layer with `draw` (DrawTriangles calls).
  /// `key` names everything that decides the picture: a device may keep it and, while the key
  /// stays the same, put the kept picture back instead of drawing it again.
  virtual void DrawStaticLayer(uint64_t key, Color clear, const std::function<void()>& draw) {
    (void)key;
    Clear(clear);
    draw();
  }
  /// Draws one text command of the draw list.
  virtual void DrawText(const DrawList::Command& text) = 0;
  /// The frame drawn so far as RGBA8 rows from the top; false when nothing can be read.
  virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
  virtual void Present() = 0;
  /// Frames wait for the display's refresh (so the loop need not sleep).
  virtual bool pacesFrames() const { return false; }
  virtual void SetFullscreen(bool fullscreen) { (void)fullscreen; }
  virtual bool fullscreen() const { return false; }
  /// The renderer's name ("software", "opengl", "null").
  virtual std::string rendererName() const = 0;
};

}  // namespace engine
