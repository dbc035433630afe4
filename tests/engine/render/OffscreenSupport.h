/*
 * Lets a test draw into an SDL device that has no window and check the resulting colours. A test
 * calls Open, draws through `device`, and then Read copies the picture into `pixels`, where At
 * looks up single pixels. At sees only what the last Read stored, so Read has to come after the
 * drawing and before the checks.
 */
#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/sdl/SdlRenderDevice.h"

namespace rendertest {

/// Offscreen SDL drawing with the software renderer, so pictures are exact.
class OffscreenTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The final 0 keeps a video driver that is already set in the environment, while the 1 below
    // replaces any render driver, because Open insists on "software".
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
  }
  void TearDown() override {
    device.reset();
    RenderTest::TearDown();
  }
  void Open(int w, int h) {
    engine::SdlRenderDevice::Config cfg;
    cfg.offscreen = true;
    cfg.width = w;
    cfg.height = h;
    std::string error;
    device = engine::SdlRenderDevice::Create(cfg, error);
    ASSERT_TRUE(device) << error;
    ASSERT_EQ(device->rendererName(), "software");
    device->BeginFrame();
  }
  void Read() {
    int w = 0, h = 0;
    ASSERT_TRUE(device->ReadPixels(pixels, w, h));
    width = w;
    height = h;
  }
  /// RGBA at pixel (x, y) counted from the BOTTOM-left, as the engine's screen space is.
  engine::Color At(int x, int y) const {
    // Rows are stored top first, so y is flipped: in a 64x32 picture At(16, 8) reads row 23, at
    // byte (23 * 64 + 16) * 4 = 5952.
    size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
    return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f,
            pixels[i + 3] / 255.0f};
  }
  // Alpha is left out of the comparison; the default eps allows about 5 steps out of 255 per
  // channel.
  static bool Near(engine::Color a, engine::Color b, float eps = 0.02f) {
    return std::fabs(a.r - b.r) <= eps && std::fabs(a.g - b.g) <= eps &&
           std::fabs(a.b - b.b) <= eps;
  }

  std::unique_ptr<engine::SdlRenderDevice> device;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

}  // namespace rendertest

#define EXPECT_COLOR(actual, expected)                                                         \
  do {                                                                                         \
    engine::Color a_ = (actual), e_ = (expected);                                              \
    EXPECT_TRUE(Near(a_, e_)) << "got (" << a_.r << ", " << a_.g << ", " << a_.b << ") want (" \
                              << e_.r << ", " << e_.g << ", " << e_.b << ")";                  \
  } while (0)
