// The software copies must give exactly SDL's pixels: every case below is drawn by SDL's own
// software renderer and by SoftwareBlit on identical surfaces, and the bytes compared.

#include "engine/render/sdl/SoftwareBlit.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SdlPointers.h"
#include "engine/core/AssetDatabase.h"
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/render/sdl/SdlRenderDevice.h"

namespace engine {
namespace {

using sdltest::RendererPtr;
using sdltest::SurfacePtr;
using sdltest::TexturePtr;

// Remainders of the case number choose the kind of case (byte order, whole or part, rounding,
// stretch, tint, clip), and random numbers fill in the sizes and places. The divisors differ, so
// most kinds meet each other, but glyph cases (remainder 2 by 3) are not clipped, since clipping
// takes remainder 1.
TEST(SoftwareBlit, CopiesHaveSdlsPixels) {
  constexpr int W = 93, H = 57;  // odd sizes, so no power of two hides a fault
  SurfacePtr sdl(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32));
  SurfacePtr ours(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32));
  ASSERT_TRUE(sdl && ours) << SDL_GetError();
  // Declared after the surface it draws into, so it is destroyed first; the textures made in the
  // loop go before both.
  RendererPtr renderer(SDL_CreateSoftwareRenderer(sdl.get()));
  ASSERT_TRUE(renderer) << SDL_GetError();
  ASSERT_TRUE(SoftwareBlit::Supports(ours.get()))
      << "this SDL is not the one the copies reproduce; the game falls back to SDL's";

  std::mt19937 rng(20261224);
  // Both ends are included.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const size_t bytes = static_cast<size_t>(sdl->pitch) * H;
  int drawn = 0, refused = 0;
  for (int i = 0; i < 4000; ++i) {
    // A texture in either byte order, its alpha in runs of clear, solid and soft pixels (so
    // whole blocks of each occur) and now and then a single odd pixel.
    const bool glyphs = i % 3 == 2;
    const int tw = pick(1, 41), th = pick(1, 29);
    std::vector<uint8_t> px(static_cast<size_t>(tw) * th * 4);
    int run = 0;
    uint8_t alpha = 0;
    for (size_t p = 0; p < px.size(); p += 4) {
      // A picked run of n covers this pixel and the n after it, so runs are 1 to 10 pixels long.
      if (run-- <= 0) {
        run = pick(0, 9);
        // Kinds 2 and 3 both take a random alpha, so about half the runs are soft.
        const int kind = pick(0, 3);
        alpha = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng());
      }
      for (int c = 0; c < 3; ++c) px[p + c] = static_cast<uint8_t>(rng());
      px[p + 3] = pick(0, 19) == 0 ? static_cast<uint8_t>(rng()) : alpha;
    }
    // On a little-endian machine ARGB8888 lies in memory as B, G, R, A. Alpha is the fourth byte
    // in both formats, so the loop above serves either.
    const Uint32 format = glyphs ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
    TexturePtr tex(SDL_CreateTexture(renderer.get(), format, SDL_TEXTUREACCESS_STATIC, tw, th));
    ASSERT_TRUE(tex) << SDL_GetError();
    // SDL takes its own copy here; px must still live on, because SoftwareBlit reads from it
    // directly below.
    SDL_UpdateTexture(tex.get(), nullptr, px.data(), tw * 4);
    SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);

    // The whole texture or a part, sometimes reaching past it.
    SDL_Rect part{pick(-4, tw - 1), pick(-4, th - 1), pick(0, tw + 4), pick(0, th + 4)};
    const SDL_Rect* from = i % 4 == 0 ? nullptr : &part;
    // The part cut down to the texture, used only to size the destination. For example, x = -4
    // with width 10 on a 41-pixel texture shows 6 columns, so a destination 6 wide is not a
    // stretch. Both sides still get the uncut part. A part that misses the texture gives a size of
    // zero.
    SDL_Rect shown{0, 0, tw, th};
    if (from && !SDL_IntersectRect(from, &shown, &shown)) shown = {0, 0, 0, 0};
    // Anywhere around the target, on whole pixels or not (SDL truncates, also below zero), at
    // the part's size, a fraction more, or stretched.
    std::uniform_real_distribution<float> at(-45.0f, 100.0f), frac(0.0f, 0.99f);
    SDL_FRect to{at(rng), at(rng), static_cast<float>(shown.w), static_cast<float>(shown.h)};
    if (i % 2 == 0) to.x = std::round(to.x), to.y = std::round(to.y);
    // Less than a whole pixel is added, so 12 may become 12.7, which truncates back to 12 and must
    // still be copied unstretched.
    if (i % 5 == 1) to.w += frac(rng), to.h += frac(rng);
    if (i % 11 == 3) to.w += 3;
    // 255 stands twice to make solid tints more common; the rest sit at the ends and around the
    // middle, where rounding faults would show.
    static const uint8_t alphas[] = {255, 255, 254, 200, 128, 127, 1, 0};
    SDL_Color tint{255, 255, 255, 255};
    if (i % 3 != 0)
      tint = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
              alphas[pick(0, 7)]};
    // Replaces whatever tint was chosen above with white, so that only alpha changes the pixels.
    if (i % 7 == 4) tint = {255, 255, 255, alphas[pick(0, 7)]};

    auto* bg = static_cast<uint8_t*>(sdl->pixels);
    // Filled anew for each case, since a refused copy is drawn by SDL alone and would otherwise
    // leave the two surfaces different for the next one.
    for (size_t b = 0; b < bytes; ++b) bg[b] = static_cast<uint8_t>(rng());
    std::memcpy(ours->pixels, sdl->pixels, bytes);
    // May lie inside, cross an edge, miss the surface or be empty.
    SDL_Rect clipRect{pick(-20, 90), pick(-20, 50), pick(0, 80), pick(0, 60)};
    const SDL_Rect* clip = i % 3 == 1 ? &clipRect : nullptr;
    // Called for a null clip too, which removes the one left by an earlier case.
    SDL_RenderSetClipRect(renderer.get(), clip);

    // SDL keeps the tint on the texture, while SoftwareBlit takes it as an argument.
    SDL_SetTextureColorMod(tex.get(), tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(tex.get(), tint.a);
    ASSERT_EQ(SDL_RenderCopyF(renderer.get(), tex.get(), from, &to), 0) << SDL_GetError();
    SoftwareBlit::Source source;
    source.pixels = px.data();
    source.width = tw;
    source.height = th;
    source.pitch = tw * 4;
    source.order = glyphs ? SoftwareBlit::Source::Order::Bgra : SoftwareBlit::Source::Order::Rgba;
    if (!SoftwareBlit::Copy(ours.get(), clip, source, from, to, tint)) {
      ++refused;
      // Only two kinds of refusal are accepted: glyphs with a fully white, solid tint, and real
      // stretches, judged by the truncated size as SDL does. The bitwise and is 255 only when all
      // four values are 255.
      const bool plainGlyphs = glyphs && (tint.r & tint.g & tint.b & tint.a) == 255;
      EXPECT_TRUE(plainGlyphs || static_cast<int>(to.w) != shown.w ||
                  static_cast<int>(to.h) != shown.h)
          << "case " << i << " refused a copy it reproduces";
      continue;
    }
    ++drawn;
    ASSERT_EQ(std::memcmp(sdl->pixels, ours->pixels, bytes), 0)
        << "case " << i << ": " << tw << "x" << th << (glyphs ? " ARGB8888" : " RGBA32")
        << (from ? " part " + std::to_string(part.x) + "," + std::to_string(part.y) + " " +
                       std::to_string(part.w) + "x" + std::to_string(part.h)
                 : std::string(" whole"))
        << " to " << to.x << "," << to.y << " " << to.w << "x" << to.h << " tint " << int(tint.r)
        << " " << int(tint.g) << " " << int(tint.b) << " " << int(tint.a)
        << (clip ? " clipped to " + std::to_string(clip->x) + "," + std::to_string(clip->y) + " " +
                       std::to_string(clip->w) + "x" + std::to_string(clip->h)
                 : std::string());
  }
  // Refusing is not a failure in itself, so without this floor a Copy that refused nearly
  // everything could pass.
  EXPECT_GT(drawn, 2800);
  EXPECT_LT(refused, 1200);
}

/// A whole frame of sprites, tinted sprites, stretched copies and text lines through the
/// device, with its own copies and with SDL's alone.
TEST(SoftwareBlitDevice, TheDeviceCopiesWhatSdlAloneCopies) {
  // Must come before the device is created. The 0 keeps a video driver that is already set, while
  // the 1 forces the software renderer.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  auto font = AssetDatabase::Load<Font>(std::string(QT_ASSETS_DIR) + "/fonts/DejaVuSans.ttf");
  ASSERT_TRUE(font);
  // Builds a device of its own for each call, so neither caches nor tints left on textures pass
  // from one run to the other. The fixed seeds make both runs draw the same things.
  auto frame = [&](bool own) {
    SdlRenderDevice::Config cfg;
    cfg.offscreen = true;
    cfg.width = 240;
    cfg.height = 150;
    std::string error;
    auto device = SdlRenderDevice::Create(cfg, error);
    EXPECT_TRUE(device) << error;
    // An ASSERT cannot be used in a lambda that returns a value, so a failed device gives an empty
    // picture, which the check after the two runs catches.
    if (!device) return std::vector<uint8_t>{};
    EXPECT_TRUE(device->softwareFill());
    device->SetSoftwareFill(own);
    std::mt19937 rng(5);
    std::vector<std::shared_ptr<Texture>> textures;
    const int sizes[][2] = {{31, 17}, {8, 8}, {45, 22}};
    for (const auto& size : sizes) {
      std::vector<uint8_t> rgba(static_cast<size_t>(size[0]) * size[1] * 4);
      // Every third pixel is fully clear and the others have random alpha.
      for (size_t p = 0; p < rgba.size(); ++p)
        rgba[p] = p % 4 == 3 && (p / 4) % 3 == 0 ? 0 : static_cast<uint8_t>(rng());
      textures.push_back(Texture::FromPixels(size[0], size[1], std::move(rgba)));
    }
    const Rect clipOfTurns(70, 50, 40, 30);
    // Two frames: the second draws from the caches the first filled.
    for (int pass = 0; pass < 2; ++pass) {
      // Seeding again repeats the same places and tints in the second pass, so it asks for the
      // same copies as the first.
      rng.seed(9);
      device->BeginFrame();
      device->Clear({0.3f, 0.2f, 0.5f, 1});
      // With three textures, call % 3 picks both the texture and the white tint, so in this loop
      // the first texture is drawn white and the other two tinted.
      for (int call = 0; call < 36; ++call) {
        const Texture& t = *textures[call % textures.size()];
        // Starts from -20 up to 239 and 149, so some copies cross the edges of the 240 by 150
        // target.
        const float x0 = static_cast<float>(rng() % 260) - 20,
                    y0 = static_cast<float>(rng() % 170) - 20;
        const bool stretch = call % 4 == 3;
        const float w = stretch ? t.width() * 1.7f : static_cast<float>(t.width());
        const float h = stretch ? t.height() * 0.6f : static_cast<float>(t.height());
        static const float alphas[] = {1.0f, 0.5f, 0.9f};
        Color tint = call % 3 == 0
                         ? Color(1, 1, 1, 1)
                         : Color(static_cast<float>(rng() % 256) / 255.0f,
                                 static_cast<float>(rng() % 256) / 255.0f,
                                 static_cast<float>(rng() % 256) / 255.0f, alphas[rng() % 3]);
        // The texture's v falls from 1 to 0 as y grows.
        std::vector<Vertex2D> v = {{{x0, y0}, tint, {0, 1}},
                                   {{x0 + w, y0}, tint, {1, 1}},
                                   {{x0 + w, y0 + h}, tint, {1, 0}},
                                   {{x0, y0 + h}, tint, {0, 0}}};
        const int idx[] = {0, 1, 2, 0, 2, 3};
        // Cuts 3 pixels from the left, 2 from the start of the height, and part of the right side.
        Rect clip(x0 + 3, y0 + 2, w * 0.6f, h);
        device->DrawTriangles(v.data(), v.size(), idx, 6, &t, call % 5 == 0 ? &clip : nullptr);
      }
      // Turned quads (spinning machine parts), quarter-turned ones (sprites on a side wall) and
      // a mesh of loose triangles: SDL's textured triangles.
      for (int turn = 0; turn < 6; ++turn) {
        const Texture& t = *textures[turn % textures.size()];
        const float angle = 0.4f * static_cast<float>(turn) + 0.1f;
        const float cx = 40.0f + 30.0f * static_cast<float>(turn), cy = 70.0f;
        const float hw = 1.5f * static_cast<float>(t.width()) / 2, hh = 1.5f * t.height() / 2.0f;
        const float cs = std::cos(angle), sn = std::sin(angle);
        // Turns an offset from the centre by the angle and moves it to (cx, cy). The five quads
        // that use it have angles from 0.1 to 1.7, none of them a right angle.
        auto at = [&](float x, float y) {
          return Vector2(cx + x * cs - y * sn, cy + x * sn + y * cs);
        };
        Color tint = turn % 2 ? Color(1, 1, 1, 1) : Color(0.8f, 0.6f, 1, 0.7f);
        std::vector<Vertex2D> v = {{at(-hw, -hh), tint, {0, 1}},
                                   {at(hw, -hh), tint, {1, 1}},
                                   {at(hw, hh), tint, {1, 0}},
                                   {at(-hw, hh), tint, {0, 0}}};
        if (turn == 5) {
          // A quarter turn: the texture runs up the rectangle.
          v = {{{150, 100}, tint, {0, 0}},
               {{190, 100}, tint, {0, 1}},
               {{190, 131}, tint, {1, 1}},
               {{150, 131}, tint, {1, 0}}};
        }
        const int idx[] = {0, 1, 2, 0, 2, 3};
        // The third quad is centred at (100, 70), so the clip, which spans x 70 to 110 and y 50 to
        // 80, cuts through it.
        device->DrawTriangles(v.data(), v.size(), idx, 6, &t, turn == 2 ? &clipOfTurns : nullptr);
      }
      {
        std::vector<Vertex2D> mesh;
        std::vector<int> idx;
        for (int k = 0; k < 9; ++k) {
          // Corners 0, 3 and 6 get alpha 0.5, and the loop below copies each triangle's first
          // corner to its other two (k = 4 takes corner 3), so all three triangles end up half
          // transparent.
          Color tint(1, 1, 1, k % 3 == 0 ? 0.5f : 1.0f);
          mesh.push_back(
              {{static_cast<float>(rng() % 240), static_cast<float>(rng() % 150)},
               tint,
               {static_cast<float>(rng() % 101) / 100, static_cast<float>(rng() % 101) / 100}});
          idx.push_back(k);
        }
        // Corners of one colour per triangle, as meshes are tinted.
        for (int k = 0; k < 9; ++k)
          mesh[static_cast<size_t>(k)].color = mesh[static_cast<size_t>(k / 3 * 3)].color;
        device->DrawTriangles(mesh.data(), mesh.size(), idx.data(), idx.size(), textures[0].get(),
                              nullptr);
      }
      // A quad SDL's renderer takes for a rectangle leaves its tint on the texture, and SDL's
      // next plain copy of that texture carries it.
      {
        const Texture& t = *textures[2];
        Color tint(0.9f, 0.4f, 0.7f, 0.8f);
        std::vector<Vertex2D> v = {{{10, 20}, tint, {0, 1}},
                                   {{60, 20}, tint, {1, 1}},
                                   {{60, 50}, tint, {1, 0}},
                                   {{10, 50}, tint, {0, 0}}};
        // These triangles share the diagonal from corner 1 to corner 3, while the order used
        // elsewhere shares the one from 0 to 2.
        const int pair[] = {0, 1, 3, 1, 2, 3};  // not the pipeline's order: SDL pairs them itself
        device->DrawTriangles(v.data(), v.size(), pair, 6, &t, nullptr);
        const int idx[] = {0, 1, 2, 0, 2, 3};
        const Color white(1, 1, 1, 1);
        const float w = static_cast<float>(t.width()), h = static_cast<float>(t.height());
        // White, at the texture's own size and with the same texture. It must follow the tinted
        // quad directly, as another draw of this texture in between could change the tint left on
        // it.
        std::vector<Vertex2D> plain = {{{100, 40}, white, {0, 1}},
                                       {{100 + w, 40}, white, {1, 1}},
                                       {{100 + w, 40 + h}, white, {1, 0}},
                                       {{100, 40 + h}, white, {0, 0}}};
        device->DrawTriangles(plain.data(), plain.size(), idx, 6, &t, nullptr);
      }
      const Color colours[] = {Color(1, 1, 1, 1), Color(1, 0.8f, 0.2f, 1), Color(1, 1, 1, 0.6f),
                               Color(0.2f, 0.9f, 1, 0.3f)};
      for (int line = 0; line < 8; ++line) {
        DrawList::Command text;
        text.font = font.get();
        text.pixelSize = 12 + 3 * line;
        text.bold = line % 2 == 1;
        text.text = line % 3 == 0 ? "Coins 1234\nBest 56" : "Score 0789";
        text.topLeft = {static_cast<float>(line * 29 - 10), static_cast<float>(150 - line * 17)};
        text.color = colours[line % 4];
        text.clipped = line == 5;
        text.clip = Rect(20, 20, 120, 60);
        device->DrawText(text);
      }
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // Read once, after both passes. The second pass clears the target first, so the compared
    // picture is the one drawn with filled caches.
    EXPECT_TRUE(device->ReadPixels(rgba, w, h));
    return rgba;
  };
  std::vector<uint8_t> ours = frame(true), sdl = frame(false);
  ASSERT_EQ(ours.size(), sdl.size());
  // Two failed devices would give two empty pictures that compare as equal.
  ASSERT_FALSE(ours.empty());
  // Counting the bytes that differ shows how far apart the pictures are without printing them.
  size_t differing = 0;
  for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != sdl[i];
  EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace engine
