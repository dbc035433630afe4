// The software fills must give exactly SDL's pixels: every case below is drawn by SDL's own
// software renderer and by SoftwareFill on identical surfaces, and the bytes compared.

#include "engine/render/sdl/SoftwareFill.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SdlPointers.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/render/sdl/SdlRenderDevice.h"

namespace engine {
namespace {

using sdltest::RendererPtr;
using sdltest::SurfacePtr;

/// Two surfaces with the same background: SDL's renderer draws into one, SoftwareFill into the
/// other.
class SoftwareFillTest : public ::testing::Test {
 protected:
  static constexpr int W = 97, H = 61;  // odd sizes, so no power of two hides a fault

  void SetUp() override {
    _sdl.reset(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32));
    _ours.reset(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(_sdl && _ours) << SDL_GetError();
    _renderer.reset(SDL_CreateSoftwareRenderer(_sdl.get()));
    ASSERT_TRUE(_renderer) << SDL_GetError();
    ASSERT_TRUE(SoftwareFill::Supports(_ours.get()))
        << "this SDL is not the one the fills reproduce; the game falls back to SDL's";
  }

  /// Random bytes (alpha too), the same in both.
  void Background() {
    auto* p = static_cast<uint8_t*>(_sdl->pixels);
    for (int i = 0; i < _sdl->pitch * H; ++i) p[i] = static_cast<uint8_t>(_rng());
    std::memcpy(_ours->pixels, _sdl->pixels, static_cast<size_t>(_sdl->pitch) * H);
  }

  /// A clip rectangle now and then: inside, across an edge, outside, empty.
  const SDL_Rect* MaybeClip(SDL_Rect& r) {
    if (_rng() % 3 != 0) {
      SDL_RenderSetClipRect(_renderer.get(), nullptr);
      return nullptr;
    }
    std::uniform_int_distribution<int> at(-20, 100), size(0, 70);
    r = {at(_rng), at(_rng), size(_rng), size(_rng)};
    SDL_RenderSetClipRect(_renderer.get(), &r);
    return &r;
  }

  bool Same() const {
    return std::memcmp(_sdl->pixels, _ours->pixels, static_cast<size_t>(_sdl->pitch) * H) == 0;
  }

  SDL_Color Colour() {
    static const uint8_t alphas[] = {0, 1, 2, 127, 128, 129, 200, 254, 255, 255};
    return {static_cast<uint8_t>(_rng()), static_cast<uint8_t>(_rng()),
            static_cast<uint8_t>(_rng()), alphas[_rng() % 10]};
  }

  std::mt19937 _rng{20261224};
  SurfacePtr _sdl, _ours;
  RendererPtr _renderer;
};

TEST_F(SoftwareFillTest, TrianglesHaveSdlsPixels) {
  // Corners anywhere near the surface with fractions (SDL truncates toward zero, so negative
  // ones matter), on whole pixels (edges through pixel centres, the top-left rule), slivers and
  // needles, shared edges and far-off corners.
  std::uniform_real_distribution<float> near(-25.0f, 125.0f), frac(0.0f, 1.0f);
  std::uniform_int_distribution<int> whole(-5, 100);
  int drawn = 0, refused = 0;
  for (int i = 0; i < 6000; ++i) {
    SDL_Vertex v[3];
    SDL_Color c = Colour();
    const int kind = i % 6;
    for (int k = 0; k < 3; ++k) {
      float x = near(_rng), y = near(_rng);
      if (kind == 1) x = static_cast<float>(whole(_rng)), y = static_cast<float>(whole(_rng));
      if (kind == 2 && k > 0) x = v[0].position.x + frac(_rng) * 3, y = v[0].position.y + 40 * k;
      if (kind == 3 && k == 2) x = v[0].position.x, y = v[1].position.y;  // right angle
      if (kind == 4 && k == 2) x = (_rng() % 2 ? -1 : 1) * 3.0e7f, y = near(_rng);
      v[k] = {{x, y}, c, {0, 0}};
    }
    if (kind == 5) std::swap(v[1], v[2]);  // the other winding of the same kinds
    const bool blend = _rng() % 4 != 0;
    Background();
    SDL_Rect clipRect;
    const SDL_Rect* clip = MaybeClip(clipRect);
    SDL_SetRenderDrawBlendMode(_renderer.get(), blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    const int idx[3] = {0, 1, 2};
    ASSERT_EQ(SDL_RenderGeometry(_renderer.get(), nullptr, v, 3, idx, 3), 0) << SDL_GetError();
    if (!SoftwareFill::Triangle(_ours.get(), clip, v[0], v[1], v[2], blend)) {
      ++refused;
      continue;
    }
    ++drawn;
    ASSERT_TRUE(Same()) << "case " << i << ": (" << v[0].position.x << ", " << v[0].position.y
                        << ") (" << v[1].position.x << ", " << v[1].position.y << ") ("
                        << v[2].position.x << ", " << v[2].position.y << ") rgba " << int(c.r)
                        << " " << int(c.g) << " " << int(c.b) << " " << int(c.a)
                        << (blend ? " blended" : " unblended")
                        << (clip ? " clipped to " + std::to_string(clip->x) + "," +
                                       std::to_string(clip->y) + " " + std::to_string(clip->w) +
                                       "x" + std::to_string(clip->h)
                                 : std::string());
  }
  EXPECT_GT(drawn, 4900);
  // Only the far-off corners may go to SDL (its 32-bit arithmetic overflows there).
  EXPECT_LE(refused, 1000);

  // Corners of different colours are SDL's to blend.
  SDL_Vertex a{{1, 1}, {255, 0, 0, 255}, {0, 0}}, b{{50, 3}, {255, 0, 0, 255}, {0, 0}},
      c{{20, 40}, {0, 0, 255, 255}, {0, 0}};
  EXPECT_FALSE(SoftwareFill::Triangle(_ours.get(), nullptr, a, b, c, false));
}

TEST_F(SoftwareFillTest, TexturedTrianglesHaveSdlsPixels) {
  // Textures of odd sizes with clear, solid and soft runs; corners anywhere near the surface,
  // texture coordinates anywhere in the texture (its edges exactly too), mirrored and turned,
  // one colour of every alpha class, clipped or not.
  std::uniform_real_distribution<float> near(-25.0f, 125.0f), unit(0.0f, 1.0f);
  static const float edges[] = {0.0f, 1.0f, 0.5f};
  int drawn = 0;
  for (int i = 0; i < 3000; ++i) {
    const int tw = 1 + static_cast<int>(_rng() % 40), th = 1 + static_cast<int>(_rng() % 30);
    std::vector<uint8_t> px(static_cast<size_t>(tw) * th * 4);
    for (size_t p = 0; p < px.size(); p += 4) {
      const uint32_t kind = _rng() % 4;
      for (int c = 0; c < 3; ++c) px[p + c] = static_cast<uint8_t>(_rng());
      px[p + 3] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(_rng());
    }
    sdltest::TexturePtr tex(SDL_CreateTexture(_renderer.get(), SDL_PIXELFORMAT_RGBA32,
                                              SDL_TEXTUREACCESS_STATIC, tw, th));
    ASSERT_TRUE(tex) << SDL_GetError();
    SDL_UpdateTexture(tex.get(), nullptr, px.data(), tw * 4);
    SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
    SDL_Color c = Colour();
    if (i % 4 == 0) c = {255, 255, 255, 255};
    SDL_Vertex v[3];
    for (int k = 0; k < 3; ++k) {
      float x = near(_rng), y = near(_rng);
      if (i % 3 == 1) x = std::round(x), y = std::round(y);
      float u = i % 5 == 2 ? edges[_rng() % 3] : unit(_rng);
      float w = i % 5 == 2 ? edges[_rng() % 3] : unit(_rng);
      v[k] = {{x, y}, c, {u, w}};
    }
    Background();
    SDL_Rect clipRect;
    const SDL_Rect* clip = MaybeClip(clipRect);
    ASSERT_EQ(SDL_RenderGeometry(_renderer.get(), tex.get(), v, 3, nullptr, 0), 0)
        << SDL_GetError();
    SoftwareBlit::Source source;
    source.pixels = px.data();
    source.width = tw;
    source.height = th;
    source.pitch = tw * 4;
    if (!SoftwareFill::TexturedTriangle(_ours.get(), clip, source, v[0], v[1], v[2])) continue;
    ++drawn;
    ASSERT_TRUE(Same()) << "case " << i << ": " << tw << "x" << th << " (" << v[0].position.x
                        << ", " << v[0].position.y << " uv " << v[0].tex_coord.x << ", "
                        << v[0].tex_coord.y << ") (" << v[1].position.x << ", " << v[1].position.y
                        << " uv " << v[1].tex_coord.x << ", " << v[1].tex_coord.y << ") ("
                        << v[2].position.x << ", " << v[2].position.y << " uv " << v[2].tex_coord.x
                        << ", " << v[2].tex_coord.y << ") rgba " << int(c.r) << " " << int(c.g)
                        << " " << int(c.b) << " " << int(c.a);
  }
  EXPECT_GT(drawn, 2700);
}

TEST_F(SoftwareFillTest, RectanglesHaveSdlsPixels) {
  // Blended ones through SDL's generic blend, opaque ones (every fourth) through its fill.
  std::uniform_real_distribution<float> at(-30.0f, 110.0f), size(0.0f, 90.0f);
  for (int i = 0; i < 4000; ++i) {
    SDL_FRect f{at(_rng), at(_rng), size(_rng), size(_rng)};
    if (i % 5 == 0) f = {0, 0, static_cast<float>(W), static_cast<float>(H)};  // a whole shade
    SDL_Color c = Colour();
    const bool opaque = i % 4 == 3;
    if (opaque) c.a = 255;
    Background();
    SDL_Rect clipRect;
    const SDL_Rect* clip = MaybeClip(clipRect);
    SDL_SetRenderDrawBlendMode(_renderer.get(), opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer.get(), c.r, c.g, c.b, c.a);
    ASSERT_EQ(SDL_RenderFillRectF(_renderer.get(), &f), 0) << SDL_GetError();
    // The pixels SDL takes for a float rectangle: each field truncated, at least one wide.
    SDL_Rect pixels{static_cast<int>(f.x), static_cast<int>(f.y),
                    std::max(static_cast<int>(f.w), 1), std::max(static_cast<int>(f.h), 1)};
    if (opaque)
      SoftwareFill::FillRect(_ours.get(), clip, pixels, c);
    else
      SoftwareFill::BlendRect(_ours.get(), clip, pixels, c);
    ASSERT_TRUE(Same()) << "case " << i << ": " << pixels.x << "," << pixels.y << " " << pixels.w
                        << "x" << pixels.h << " rgba " << int(c.r) << " " << int(c.g) << " "
                        << int(c.b) << " " << int(c.a);
  }
}

/// An offscreen device on SDL's software renderer, drawing with its own fills (null, with the
/// test failed, when it cannot).
std::unique_ptr<SdlRenderDevice> SoftwareDevice(int width, int height) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  SdlRenderDevice::Config cfg;
  cfg.offscreen = true;
  cfg.width = width;
  cfg.height = height;
  std::string error;
  auto device = SdlRenderDevice::Create(cfg, error);
  EXPECT_TRUE(device) << error;
  if (device) EXPECT_TRUE(device->softwareFill());
  return device;
}

/// The whole device: every kind of solid drawing it does, with its own fills and without.
TEST(SoftwareFillDevice, TheDeviceDrawsWhatSdlAloneDraws) {
  auto device = SoftwareDevice(160, 90);
  ASSERT_TRUE(device && device->softwareFill());

  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-20.0f, 180.0f), y(-20.0f, 110.0f), grow(1.0f, 30.0f);
  auto colour = [&] {
    static const float alphas[] = {1.0f, 1.0f, 0.5f, 0.8f, 0.2f};
    return Color(static_cast<float>(rng() % 256) / 255.0f, static_cast<float>(rng() % 256) / 255.0f,
                 static_cast<float>(rng() % 256) / 255.0f, alphas[rng() % 5]);
  };
  // One frame's worth of drawing: meshes of loose triangles, of rectangles in the order the
  // pipeline writes quads (a b c, a c d), and in the order SDL pairs as rectangles (two
  // triangles sharing a diagonal), turned quads, some in one colour and some not, some clipped.
  auto drawAll = [&](SdlRenderDevice& d) {
    rng.seed(7);
    d.BeginFrame();
    d.Clear({0.2f, 0.3f, 0.4f, 1});
    for (int call = 0; call < 60; ++call) {
      std::vector<Vertex2D> v;
      std::vector<int> idx;
      const int kind = call % 4;
      for (int q = 0; q < 6; ++q) {
        Color c = colour();
        float x0 = x(rng), y0 = y(rng), x1 = x0 + grow(rng), y1 = y0 + grow(rng);
        int base = static_cast<int>(v.size());
        if (kind == 3) {
          for (int k = 0; k < 3; ++k) v.push_back({{x(rng), y(rng)}, rng() % 4 ? c : colour(), {}});
          idx.insert(idx.end(), {base, base + 1, base + 2});
          continue;
        }
        float turn = kind == 2 ? 0.3f * static_cast<float>(q) : 0.0f;
        v.push_back({{x0, y0}, c, {}});
        v.push_back({{x1 + turn * 10, y0 + turn * 5}, c, {}});
        v.push_back({{x1, y1}, c, {}});
        v.push_back({{x0 - turn * 10, y1 - turn * 5}, c, {}});
        if (kind == 1)
          idx.insert(idx.end(), {base, base + 1, base + 3, base + 1, base + 2, base + 3});
        else
          idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      }
      Rect clip(x(rng), y(rng), grow(rng) * 3, grow(rng) * 2);
      d.DrawTriangles(v.data(), v.size(), idx.data(), idx.size(), nullptr,
                      call % 5 == 0 ? &clip : nullptr);
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(d.ReadPixels(rgba, w, h));
    return rgba;
  };
  std::vector<uint8_t> ours = drawAll(*device);
  device->SetSoftwareFill(false);
  std::vector<uint8_t> sdl = drawAll(*device);
  ASSERT_EQ(ours.size(), sdl.size());
  size_t differing = 0;
  for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != sdl[i];
  EXPECT_EQ(differing, 0u);
}

/// Stretched, tinted copies (the sky layers, sprites) as the device makes them itself and as
/// SDL's renderer makes them: the same bytes, for textures with soft and hard alpha, tints with
/// and without alpha, growing and shrinking, whole textures and parts of them.
TEST(SoftwareFillDevice, StretchedTintedCopiesHaveSdlsPixels) {
  auto frame = [](bool ownCopies) {
    auto device = SoftwareDevice(320, 200);
    if (!device) return std::vector<uint8_t>{};
    device->SetSoftwareFill(ownCopies);
    std::mt19937 rng(11);
    std::vector<std::shared_ptr<Texture>> textures;
    const int sizes[][2] = {{37, 23}, {64, 16}, {5, 40}, {128, 32}};
    for (const auto& size : sizes) {
      std::vector<uint8_t> rgba(static_cast<size_t>(size[0]) * size[1] * 4);
      const bool soft = textures.size() % 2 == 1;
      for (size_t p = 0; p < rgba.size(); ++p)
        rgba[p] = p % 4 == 3 && !soft ? 255 : static_cast<uint8_t>(rng());
      textures.push_back(Texture::FromPixels(size[0], size[1], std::move(rgba)));
    }
    device->BeginFrame();
    device->Clear({0.1f, 0.5f, 0.3f, 1});
    for (int call = 0; call < 40; ++call) {
      const Texture& t = *textures[call % textures.size()];
      const bool part = call % 3 == 2;
      const int sx = part ? 1 : 0, sy = part ? 2 : 0;
      const int sw = part ? t.width() - 2 : t.width(), sh = part ? t.height() - 3 : t.height();
      const float x0 = static_cast<float>(rng() % 250), y0 = static_cast<float>(rng() % 150);
      const float w = static_cast<float>(2 + rng() % 150), h = static_cast<float>(2 + rng() % 90);
      static const float alphas[] = {1.0f, 1.0f, 0.6f};
      Color tint = call % 4 == 0
                       ? Color(1, 1, 1, 1)
                       : Color(static_cast<float>(rng() % 256) / 255.0f,
                               static_cast<float>(rng() % 256) / 255.0f,
                               static_cast<float>(rng() % 256) / 255.0f, alphas[rng() % 3]);
      const float tw = static_cast<float>(t.width()), th = static_cast<float>(t.height());
      const float u0 = sx / tw, u1 = (sx + sw) / tw, vTop = sy / th, vBottom = (sy + sh) / th;
      std::vector<Vertex2D> v = {{{x0, y0}, tint, {u0, vBottom}},
                                 {{x0 + w, y0}, tint, {u1, vBottom}},
                                 {{x0 + w, y0 + h}, tint, {u1, vTop}},
                                 {{x0, y0 + h}, tint, {u0, vTop}}};
      const int idx[] = {0, 1, 2, 0, 2, 3};
      device->DrawTriangles(v.data(), v.size(), idx, 6, &t, nullptr);
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(device->ReadPixels(rgba, w, h));
    EXPECT_GT(device->prescaledCount(), 20u);
    return rgba;
  };
  std::vector<uint8_t> ours = frame(true), sdl = frame(false);
  ASSERT_EQ(ours.size(), sdl.size());
  size_t differing = 0;
  for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != sdl[i];
  EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace engine
