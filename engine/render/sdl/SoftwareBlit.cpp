#include "engine/render/sdl/SoftwareBlit.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/render/sdl/SoftwareFill.h"

namespace engine {

namespace {

// Everything below follows SDL 2.26's SDL_RenderCopyF on its software renderer: the source
// rectangle held to the texture, the float destination truncated (SW_QueueCopy), SDL_UpperBlit's
// clipping against the surface's clip rectangle, and the blitter SDL_CalculateBlit picks for an
// RGBA32 target: for an RGBA32 source without modulation the x86 per-pixel alpha blitter
// (SDL_blit_A.c, BlitRGBtoRGBPixelAlphaMMX), for a modulated one SDL_Blit_Slow (no generated
// blitter writes this byte order).

/// Four pixels in 32-bit lanes, and the same bytes as eight 16-bit lanes: two bytes of each
/// pixel (0 and 2, or 1 and 3) at a time. No lane's arithmetic ever leaves 16 bits, so each
/// lane holds what SDL's per-channel arithmetic gives.
using Pixels = uint32_t __attribute__((vector_size(16)));
using Lanes = uint16_t __attribute__((vector_size(16)));
constexpr int BLOCK = 4;
constexpr uint32_t EVEN = 0x00ff00ffu;

inline Pixels Load(const uint8_t* p) {
  Pixels v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(uint8_t* p, Pixels v) {
  std::memcpy(p, &v, sizeof v);
}
inline Pixels Splat(uint32_t word) {
  return Pixels{word, word, word, word};
}
inline Pixels Mul(Pixels a, Pixels b) {
  return reinterpret_cast<Pixels>(reinterpret_cast<Lanes>(a) * reinterpret_cast<Lanes>(b));
}
inline Pixels Shr8(Pixels a) {
  return reinterpret_cast<Pixels>(reinterpret_cast<Lanes>(a) >> 8);
}
/// x / 255 in each 16-bit lane, exact for every product of two bytes.
inline Pixels Div255(Pixels x) {
  Lanes l = reinterpret_cast<Lanes>(x);
  return reinterpret_cast<Pixels>((l + 1 + (l >> 8)) >> 8);
}
inline Pixels Select(Pixels mask, Pixels yes, Pixels no) {
  return (yes & mask) | (no & ~mask);
}

/// BlitRGBtoRGBPixelAlphaMMX on four pixels: alpha 0 keeps the target, alpha 255 copies, and
/// in between each byte is (src * alpha >> 8) + (dst * (255 - alpha) >> 8), the alpha byte
/// weighing its source with 255.
inline Pixels PixelAlpha(Pixels s, Pixels d) {
  const Pixels a = s >> 24, keep = 255 - a;
  const Pixels weightEven = a | a << 16, weightOdd = a | Splat(255u << 16);
  const Pixels keepBoth = keep | keep << 16;
  const Pixels even = Shr8(Mul(s & EVEN, weightEven)) + Shr8(Mul(d & EVEN, keepBoth));
  const Pixels odd = Shr8(Mul((s >> 8) & EVEN, weightOdd)) + Shr8(Mul((d >> 8) & EVEN, keepBoth));
  const Pixels blended = even | odd << 8;
  return Select(reinterpret_cast<Pixels>(a == 255), s,
                Select(reinterpret_cast<Pixels>(a == 0), d, blended));
}

/// SDL_Blit_Slow's blend on four pixels (already in the target's byte order): each channel
/// modulated (c * m / 255), the colour premultiplied by the modulated alpha, then each byte
/// becomes src + (255 - alpha) * dst / 255.
inline Pixels SlowBlend(Pixels s, Pixels d, Pixels modEven, Pixels modOdd) {
  const Pixels even = Div255(Mul(s & EVEN, modEven));
  const Pixels odd = Div255(Mul((s >> 8) & EVEN, modOdd));
  const Pixels a = odd >> 16, keep = 255 - a, keepBoth = keep | keep << 16;
  const Pixels colourEven = Div255(Mul(even, a | a << 16));
  const Pixels colourOdd = Div255(Mul(odd & 0xffffu, a)) | a << 16;
  const Pixels outEven = colourEven + Div255(Mul(d & EVEN, keepBoth));
  const Pixels outOdd = colourOdd + Div255(Mul((d >> 8) & EVEN, keepBoth));
  return outEven | outOdd << 8;
}

/// ARGB8888's bytes in RGBA32's order: red and blue change places.
inline Pixels SwapRedBlue(Pixels s) {
  return (s & 0xff00ff00u) | ((s >> 16) & 0xffu) | ((s & 0xffu) << 16);
}

/// `copiesSolid`: a block of four pixels of full alpha is copied as it is (the per-pixel alpha
/// blitter copies such pixels; a modulated copy does not).
template <bool copiesSolid, typename Blend>
void Rows(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h, Blend blend) {
  for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
    int x = 0;
    for (; x + BLOCK <= w; x += BLOCK) {
      const Pixels s = Load(src + 4 * x);
      // A clear block leaves the target as it was in both blitters.
      if (!(s[0] >> 24 | s[1] >> 24 | s[2] >> 24 | s[3] >> 24)) continue;
      if (copiesSolid && (s[0] & s[1] & s[2] & s[3]) >> 24 == 0xffu) {
        Store(dst + 4 * x, s);
        continue;
      }
      Store(dst + 4 * x, blend(s, Load(dst + 4 * x)));
    }
    if (x == w) continue;
    // The last few pixels of the row through the same arithmetic.
    uint8_t s[4 * BLOCK] = {}, d[4 * BLOCK] = {};
    const size_t n = static_cast<size_t>(w - x) * 4;
    std::memcpy(s, src + 4 * x, n);
    std::memcpy(d, dst + 4 * x, n);
    Store(d, blend(Load(s), Load(d)));
    std::memcpy(dst + 4 * x, d, n);
  }
}

}  // namespace

bool SoftwareBlit::Supports(const SDL_Surface* target) {
  // The same release, processor and target as the fills; the blitters are chosen alike.
  return SoftwareFill::Supports(target);
}

bool SoftwareBlit::Copy(SDL_Surface* target, const SDL_Rect* clip, const Source& source,
                        const SDL_Rect* from, const SDL_FRect& to, const SDL_Color& tint) {
  const bool modulated = (tint.r & tint.g & tint.b & tint.a) != 255;
  // Unmodulated glyph images take SDL's blitter for swapped red and blue, not reproduced here.
  if (!modulated && source.order == Source::Order::Bgra) return false;
  if (!source.pixels || source.width <= 0 || source.height <= 0) return false;
  SDL_Rect src{0, 0, source.width, source.height};
  if (from && !SDL_IntersectRect(from, &src, &src)) return true;
  const SDL_FRect view{0, 0, static_cast<float>(target->w), static_cast<float>(target->h)};
  if (!SDL_HasIntersectionF(&to, &view)) return true;
  // The destination's fields truncated; a size that differs from the source's is a stretch.
  if (!(to.x > -2.0e9f && to.x < 2.0e9f && to.y > -2.0e9f && to.y < 2.0e9f)) return false;
  const int dx = static_cast<int>(to.x), dy = static_cast<int>(to.y);
  if (static_cast<int>(to.w) != src.w || static_cast<int>(to.h) != src.h) return false;

  // SDL_UpperBlit's clipping against the surface's clip rectangle.
  SDL_Rect bounds{0, 0, target->w, target->h};
  SDL_Rect area = bounds;
  if (clip && !SDL_IntersectRect(clip, &bounds, &area)) return true;
  int x = dx, y = dy, sx = src.x, sy = src.y, w = src.w, h = src.h;
  if (area.x - x > 0) {
    w -= area.x - x;
    sx += area.x - x;
    x = area.x;
  }
  if (x + w - area.x - area.w > 0) w -= x + w - area.x - area.w;
  if (area.y - y > 0) {
    h -= area.y - y;
    sy += area.y - y;
    y = area.y;
  }
  if (y + h - area.y - area.h > 0) h -= y + h - area.y - area.h;
  if (w <= 0 || h <= 0) return true;

  uint8_t* dst = static_cast<uint8_t*>(target->pixels) + static_cast<ptrdiff_t>(y) * target->pitch +
                 static_cast<ptrdiff_t>(x) * 4;
  const uint8_t* in =
      source.pixels + static_cast<ptrdiff_t>(sy) * source.pitch + static_cast<ptrdiff_t>(sx) * 4;
  if (!modulated) {
    Rows<true>(dst, target->pitch, in, source.pitch, w, h, PixelAlpha);
    return true;
  }
  const Pixels modEven = Splat(tint.r | static_cast<uint32_t>(tint.b) << 16);
  const Pixels modOdd = Splat(tint.g | static_cast<uint32_t>(tint.a) << 16);
  if (source.order == Source::Order::Rgba)
    Rows<false>(dst, target->pitch, in, source.pitch, w, h,
                [&](Pixels s, Pixels d) { return SlowBlend(s, d, modEven, modOdd); });
  else
    Rows<false>(dst, target->pitch, in, source.pitch, w, h,
                [&](Pixels s, Pixels d) { return SlowBlend(SwapRedBlue(s), d, modEven, modOdd); });
  return true;
}

void SoftwareBlit::BlendRun(uint8_t* dst, const uint8_t* src, int n, const SDL_Color& tint) {
  const Pixels modEven = Splat(tint.r | static_cast<uint32_t>(tint.b) << 16);
  const Pixels modOdd = Splat(tint.g | static_cast<uint32_t>(tint.a) << 16);
  Rows<false>(dst, 0, src, 0, n, 1,
              [&](Pixels s, Pixels d) { return SlowBlend(s, d, modEven, modOdd); });
}

}  // namespace engine
