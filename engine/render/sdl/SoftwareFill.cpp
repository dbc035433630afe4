#include "engine/render/sdl/SoftwareFill.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <limits>

namespace engine {

namespace {

// Everything below follows SDL 2.26's src/render/software/SDL_triangle.c (SDL_SW_FillTriangle),
// the blend of its temporary surface (SDL_blit_A.c, the x86 per-pixel alpha blitter) and
// SDL_blendfillrect.c (the generic RGBA path, which RGBA32 takes), step for step where a step
// decides a pixel. SDL computes in 32-bit ints; a triangle whose numbers would not fit is left
// to SDL, so that whatever SDL makes of it stays SDL's.

/// Positions carry one bit of fraction: pixel centres are odd.
constexpr int FP_BITS = 1;
/// Beyond this a coordinate's fixed-point value, or differences of two, leave int range.
constexpr float MAX_COORDINATE = static_cast<float>(1 << 28);

bool FitsInt(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

struct Point {
  int64_t x, y;
};

/// SDL's cross_product(a, b, c): AB x AC, with each product and the difference checked.
bool Cross(Point a, Point b, int64_t cx, int64_t cy, int64_t& out) {
  int64_t p = (b.x - a.x) * (cy - a.y), q = (b.y - a.y) * (cx - a.x);
  out = p - q;
  return FitsInt(b.x - a.x) && FitsInt(cy - a.y) && FitsInt(b.y - a.y) && FitsInt(cx - a.x) &&
         FitsInt(p) && FitsInt(q) && FitsInt(out);
}

bool IsTopLeft(Point a, Point b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

/// SDL_IntersectRect, for the cases it draws with: an empty input gives an empty result.
SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
  if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return {a.x, a.y, 0, 0};
  int x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.w, b.x + b.w);
  int y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

/// One edge function along the box: value at the box's first pixel centre, step to the next
/// pixel of a row and to the next row, and the top-left rule's bias.
struct Edge {
  int64_t start, stepX, stepY, bias;
};

/// Floor and ceiling of a / b for b > 0, whatever the sign of a.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) {
  return -FloorDiv(-a, b);
}

/// One edge's bound on a row's pixels, row after row without a division: pixel x is inside
/// when c + x * s >= 0 (c the edge's value at the row's first pixel plus its bias), so it
/// bounds x from below by ceil(-c / s) when s > 0, from above by floor(c / -s) when s < 0, and
/// admits the whole row or none when s is 0. The bound is kept as a quotient and a remainder
/// that each row's step moves on exactly.
struct EdgeWalk {
  enum Kind { Lower, Upper, Flat } kind = Flat;
  int64_t q = 0, r = 0;  ///< the bound and what is left of the division (Flat: q is c)
  int64_t div = 1;       ///< |s|
  int64_t a = 0, b = 0;  ///< each row's step of the value, as a * div + b with 0 <= b < div
  int64_t step = 0;      ///< Flat: the value's step per row

  EdgeWalk(const Edge& e) {
    const int64_t c = e.start + e.bias, s = e.stepX, t = e.stepY;
    if (s == 0) {
      q = c;
      step = t;
      return;
    }
    div = s > 0 ? s : -s;
    // Lower: -c = q * div - r.  Upper: c = q * div + r.  Both with 0 <= r < div.
    kind = s > 0 ? Lower : Upper;
    q = kind == Lower ? CeilDiv(-c, div) : FloorDiv(c, div);
    r = kind == Lower ? q * div + c : c - q * div;
    a = FloorDiv(t, div);
    b = t - a * div;
  }

  void NextRow() {
    if (kind == Flat) {
      q += step;
    } else if (kind == Upper) {
      q += a;
      r += b;
      if (r >= div) ++q, r -= div;
    } else {
      // -c goes down by t = a * div + b: (q - a) * div - (r + b).
      q -= a;
      r += b;
      if (r >= div) --q, r -= div;
    }
  }
};

/// Both blends work on the four bytes of a pixel at once, two 16-bit lanes of a word for the
/// even bytes and two for the odd ones: every product of two bytes fits its lane.
constexpr uint32_t EVEN = 0x00ff00ffu;

/// The triangle's blend: each byte becomes lead + (dst * keep >> 8), `lead` the colour's own
/// part in the same lanes.
inline uint32_t BlendOver(uint32_t dst, uint32_t leadEven, uint32_t leadOdd, uint32_t keep) {
  uint32_t even = ((dst & EVEN) * keep >> 8) & EVEN;
  uint32_t odd = (((dst >> 8) & EVEN) * keep >> 8) & EVEN;
  return (even + leadEven) | (odd + leadOdd) << 8;
}

/// x / 255 in each lane, exact for every product of two bytes.
inline uint32_t Div255(uint32_t lanes) {
  return ((lanes + 0x00010001u + ((lanes >> 8) & EVEN)) >> 8) & EVEN;
}

/// The rectangle's blend: each byte becomes keep * dst / 255 + add.
inline uint32_t BlendFill(uint32_t dst, uint32_t addEven, uint32_t addOdd, uint32_t keep) {
  uint32_t even = Div255((dst & EVEN) * keep);
  uint32_t odd = Div255(((dst >> 8) & EVEN) * keep);
  return (even + addEven) | (odd + addOdd) << 8;
}

/// Four pixels at once: the same lanes as above, eight 16-bit lanes of a 16-byte vector. No
/// lane ever carries into the next (every sum stays below 2^16, and each result byte below
/// 2^8), so each lane's value is the one the word arithmetic gives.
using Lanes = uint16_t __attribute__((vector_size(16)));
constexpr int LANE_PIXELS = 4;
/// From this many pixels on a solid run is filled by the C library.
constexpr ptrdiff_t LONG_RUN = 32;

inline Lanes Broadcast(uint32_t word) {
  uint32_t words[LANE_PIXELS] = {word, word, word, word};
  Lanes v;
  std::memcpy(&v, words, sizeof v);
  return v;
}
inline Lanes Load(const Uint32* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(Uint32* p, Lanes v) {
  std::memcpy(p, &v, sizeof v);
}

void FillRun(Uint32* p, Uint32* end, Uint32 color) {
  // Long runs (walls, backdrops) go to the C library's fill of 32-bit words, which takes the
  // widest stores the processor has.
  if (sizeof(wchar_t) == sizeof(Uint32) && end - p >= LONG_RUN) {
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(color),
                 static_cast<size_t>(end - p));
    return;
  }
  const Lanes c = Broadcast(color);
  for (; end - p >= LANE_PIXELS; p += LANE_PIXELS) Store(p, c);
  for (; p != end; ++p) *p = color;
}

void BlendOverRun(Uint32* p, Uint32* end, uint32_t leadEven, uint32_t leadOdd, uint32_t keep) {
  const Lanes le = Broadcast(leadEven), lo = Broadcast(leadOdd);
  const Lanes k = Broadcast(keep | keep << 16);
  for (; end - p >= LANE_PIXELS; p += LANE_PIXELS) {
    Lanes d = Load(p);
    Lanes even = ((d & 0xff) * k) >> 8, odd = ((d >> 8) * k) >> 8;
    Store(p, (even + le) | (odd + lo) << 8);
  }
  for (; p != end; ++p) *p = BlendOver(*p, leadEven, leadOdd, keep);
}

inline Lanes Div255(Lanes x) {
  return (x + 1 + (x >> 8)) >> 8;
}

void BlendFillRun(Uint32* p, Uint32* end, uint32_t addEven, uint32_t addOdd, uint32_t keep) {
  const Lanes ae = Broadcast(addEven), ao = Broadcast(addOdd);
  const Lanes k = Broadcast(keep | keep << 16);
  for (; end - p >= LANE_PIXELS; p += LANE_PIXELS) {
    Lanes d = Load(p);
    Lanes even = Div255((d & 0xff) * k), odd = Div255((d >> 8) * k);
    Store(p, (even + ae) | (odd + ao) << 8);
  }
  for (; p != end; ++p) *p = BlendFill(*p, addEven, addOdd, keep);
}

/// The surface's clip rectangle for a renderer clip (or none), as SDL sets it before drawing.
SDL_Rect SurfaceClip(const SDL_Surface* target, const SDL_Rect* clip) {
  SDL_Rect whole{0, 0, target->w, target->h};
  return clip ? Intersect(*clip, whole) : whole;
}

}  // namespace

bool SoftwareFill::Supports(const SDL_Surface* target) {
  SDL_version v;
  SDL_GetVersion(&v);
  // The edge rules and the blend are this release's; another SDL draws as it draws.
  if (v.major != 2 || v.minor != 26) return false;
#if !defined(__x86_64__) && !defined(__i386__)
  // Other processors take other blitters, with other roundings.
  return false;
#endif
  return target && target->format && target->format->format == SDL_PIXELFORMAT_RGBA32 &&
         !SDL_MUSTLOCK(target);
}

namespace {

/// A triangle as SDL sets it up for drawing: its fixed-point corners, signed area, box (held to
/// the surface and the clip) and edge functions there.
struct Setup {
  Point d[3];
  int64_t area = 0;
  SDL_Rect box{0, 0, 0, 0};
  Edge edges[3];
};

enum class Prepared { Refused, Empty, Ready };

/// SDL_SW_FillTriangle's and SDL_SW_BlitTriangle's common start, from the corners' positions.
Prepared Prepare(SDL_Surface* target, const SDL_Rect* clip, const SDL_Vertex* const v[3],
                 Setup& t) {
  for (int i = 0; i < 3; ++i) {
    float x = v[i]->position.x, y = v[i]->position.y;
    if (!(std::fabs(x) < MAX_COORDINATE) || !(std::fabs(y) < MAX_COORDINATE))
      return Prepared::Refused;
    // SDL truncates toward zero, then moves to fixed point.
    t.d[i] = {static_cast<int64_t>(static_cast<int>(x)) * (1 << FP_BITS),
              static_cast<int64_t>(static_cast<int>(y)) * (1 << FP_BITS)};
  }
  const Point* d = t.d;
  if (!Cross(d[0], d[1], d[2].x, d[2].y, t.area)) return Prepared::Refused;
  if (t.area == 0) return Prepared::Empty;  // flat: SDL draws nothing either

  // The box of the three points, then held to the surface and to the clip rectangle.
  int64_t minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
  int64_t minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
  SDL_Rect box{static_cast<int>(minX >> FP_BITS), static_cast<int>(minY >> FP_BITS),
               static_cast<int>((maxX - minX) >> FP_BITS),
               static_cast<int>((maxY - minY) >> FP_BITS)};
  box = Intersect(box, {0, 0, target->w, target->h});
  box = Intersect(box, SurfaceClip(target, clip));
  t.box = box;
  if (box.w <= 0 || box.h <= 0) return Prepared::Empty;

  const bool clockwise = t.area > 0;
  const int64_t sign = clockwise ? 1 : -1;
  // Pixel (0, 0) of the box, at its centre.
  const int64_t px = (static_cast<int64_t>(box.x) << FP_BITS) + (1 << FP_BITS) / 2;
  const int64_t py = (static_cast<int64_t>(box.y) << FP_BITS) + (1 << FP_BITS) / 2;
  // Edge i is the one opposite corner i, as SDL's w0, w1, w2.
  const int from[3] = {1, 2, 0}, to[3] = {2, 0, 1};
  for (int i = 0; i < 3; ++i) {
    Point p = d[from[i]], q = d[to[i]];
    int64_t start = 0;
    if (!Cross(p, q, px, py, start)) return Prepared::Refused;
    int64_t dy = p.y - q.y, dx = q.x - p.x;
    if (!FitsInt(dy) || !FitsInt(dx) || !FitsInt(dy << FP_BITS) || !FitsInt(dx << FP_BITS))
      return Prepared::Refused;
    t.edges[i] = {start * sign, (dy << FP_BITS) * sign, (dx << FP_BITS) * sign,
                  IsTopLeft(p, q, clockwise) ? 0 : -1};
    // SDL steps through every pixel of the box and one past its last column and row; all of
    // that must stay within its ints for its answers to be these.
    for (int64_t cx : {int64_t{0}, int64_t{box.w}})
      for (int64_t cy : {int64_t{0}, int64_t{box.h}}) {
        int64_t w = t.edges[i].start + cx * t.edges[i].stepX + cy * t.edges[i].stepY;
        if (!FitsInt(w) || !FitsInt(w + t.edges[i].bias)) return Prepared::Refused;
      }
    if (!FitsInt(start * sign)) return Prepared::Refused;
  }
  return Prepared::Ready;
}

/// Calls `run(y, lo, hi)` for each row of the box with its covered pixels lo..hi (box-relative).
template <typename Run>
void Rows(const Setup& t, Run run) {
  EdgeWalk walk[3] = {EdgeWalk(t.edges[0]), EdgeWalk(t.edges[1]), EdgeWalk(t.edges[2])};
  const int64_t right = static_cast<int64_t>(t.box.w) - 1;
  for (int y = 0; y < t.box.h; ++y) {
    int64_t lo = 0, hi = right;
    bool any = true;
    for (const EdgeWalk& e : walk) {
      if (e.kind == EdgeWalk::Lower)
        lo = std::max(lo, e.q);
      else if (e.kind == EdgeWalk::Upper)
        hi = std::min(hi, e.q);
      else
        any = any && e.q >= 0;
    }
    if (any && lo <= hi) run(y, lo, hi);
    for (EdgeWalk& e : walk) e.NextRow();
  }
}

}  // namespace

bool SoftwareFill::Triangle(SDL_Surface* target, const SDL_Rect* clip, const SDL_Vertex& a,
                            const SDL_Vertex& b, const SDL_Vertex& c, bool blend) {
  const SDL_Color k = a.color;
  auto same = [&k](const SDL_Color& o) {
    return o.r == k.r && o.g == k.g && o.b == k.b && o.a == k.a;
  };
  // SDL interpolates the colour of other triangles pixel by pixel; those stay with SDL.
  if (!same(b.color) || !same(c.color)) return false;
  Setup t;
  const SDL_Vertex* v[3] = {&a, &b, &c};
  const Prepared prepared = Prepare(target, clip, v, t);
  if (prepared != Prepared::Ready) return prepared == Prepared::Empty;
  const SDL_Rect box = t.box;

  const Uint32 color = SDL_MapRGBA(target->format, k.r, k.g, k.b, k.a);
  const int pitch = target->pitch / 4;
  Uint32* row =
      static_cast<Uint32*>(target->pixels) + static_cast<ptrdiff_t>(box.y) * pitch + box.x;
  // Translucent colour: SDL fills a temporary surface (nothing where the triangle is not) and
  // blends it with per-pixel alpha. Alpha 0 leaves the target as it was, alpha 255 copies; in
  // between each byte is (src * alpha >> 8) + (dst * (255 - alpha) >> 8), with the alpha byte's
  // own source weight 255.
  if (blend && k.a == 0) return true;
  const bool blends = blend && k.a != 255;
  const uint32_t alpha = k.a, keep = 255u - alpha;
  const int alphaByte = target->format->Ashift / 8;
  uint32_t lead[4];
  for (int byte = 0; byte < 4; ++byte) {
    uint32_t s = (color >> (8 * byte)) & 0xffu;
    lead[byte] = (s * (byte == alphaByte ? 255u : alpha)) >> 8;
  }
  const uint32_t leadEven = lead[0] | lead[2] << 16, leadOdd = lead[1] | lead[3] << 16;
  Rows(t, [&](int y, int64_t lo, int64_t hi) {
    Uint32* from = row + static_cast<ptrdiff_t>(y) * pitch + lo;
    Uint32* to = row + static_cast<ptrdiff_t>(y) * pitch + hi + 1;
    if (!blends)
      FillRun(from, to, color);
    else
      BlendOverRun(from, to, leadEven, leadOdd, keep);
  });
  return true;
}

void SoftwareFill::BlendRect(SDL_Surface* target, const SDL_Rect* clip, const SDL_Rect& rect,
                             const SDL_Color& color) {
  SDL_Rect area = Intersect(rect, SurfaceClip(target, clip));
  if (area.w <= 0 || area.h <= 0) return;
  // SDL premultiplies the colour, then every byte of a pixel (alpha too, against the colour's
  // own alpha) becomes (255 - alpha) * byte / 255 + premultiplied byte.
  const SDL_PixelFormat& f = *target->format;
  const uint32_t a = color.a, keep = 255u - a;
  uint32_t add[4] = {0, 0, 0, 0};
  add[f.Rshift / 8] = color.r * a / 255u;
  add[f.Gshift / 8] = color.g * a / 255u;
  add[f.Bshift / 8] = color.b * a / 255u;
  add[f.Ashift / 8] = a;
  const uint32_t addEven = add[0] | add[2] << 16, addOdd = add[1] | add[3] << 16;
  const int pitch = target->pitch / 4;
  Uint32* row =
      static_cast<Uint32*>(target->pixels) + static_cast<ptrdiff_t>(area.y) * pitch + area.x;
  for (int y = 0; y < area.h; ++y, row += pitch)
    BlendFillRun(row, row + area.w, addEven, addOdd, keep);
}

bool SoftwareFill::TexturedTriangle(SDL_Surface* target, const SDL_Rect* clip,
                                    const SoftwareBlit::Source& source, const SDL_Vertex& a,
                                    const SDL_Vertex& b, const SDL_Vertex& c) {
  const SDL_Color k = a.color;
  auto same = [&k](const SDL_Color& o) {
    return o.r == k.r && o.g == k.g && o.b == k.b && o.a == k.a;
  };
  if (!same(b.color) || !same(c.color)) return false;
  if (!source.pixels || source.order != SoftwareBlit::Source::Order::Rgba || source.width <= 0 ||
      source.height <= 0)
    return false;
  const SDL_Vertex* v[3] = {&a, &b, &c};
  // The texture points as SDL queues them: each coordinate times the size, truncated.
  int64_t sx[3], sy[3];
  for (int i = 0; i < 3; ++i) {
    const float u = v[i]->tex_coord.x * static_cast<float>(source.width);
    const float w = v[i]->tex_coord.y * static_cast<float>(source.height);
    if (!(std::fabs(u) < MAX_COORDINATE) || !(std::fabs(w) < MAX_COORDINATE)) return false;
    sx[i] = static_cast<int>(u);
    sy[i] = static_cast<int>(w);
  }
  // It interpolates up to the largest point included, so that one comes in by one.
  auto pullIn = [](int64_t* s) {
    const int64_t lo = std::min({s[0], s[1], s[2]}), hi = std::max({s[0], s[1], s[2]});
    if (hi - lo > 0)
      for (int i = 0; i < 3; ++i)
        if (s[i] == hi) --s[i];
  };
  pullIn(sx);
  pullIn(sy);
  // Every texel a covered pixel takes lies between the points; past the texture SDL reads
  // memory that is not the texture's.
  for (int i = 0; i < 3; ++i)
    if (sx[i] < 0 || sx[i] >= source.width || sy[i] < 0 || sy[i] >= source.height) return false;

  Setup t;
  const Prepared prepared = Prepare(target, clip, v, t);
  if (prepared != Prepared::Ready) return prepared == Prepared::Empty;
  const int64_t area = t.area > 0 ? t.area : -t.area;
  // SDL keeps the third point times the area in an int.
  const int64_t baseX = sx[2] * area, baseY = sy[2] * area;
  if (!FitsInt(baseX) || !FitsInt(baseY)) return false;
  const int64_t toX0 = sx[0] - sx[2], toX1 = sx[1] - sx[2];
  const int64_t toY0 = sy[0] - sy[2], toY1 = sy[1] - sy[2];
  const Edge &e0 = t.edges[0], &e1 = t.edges[1];
  // Inside the triangle the texel is (w0 * (s0 - s2) + w1 * (s1 - s2) + s2 * area) / area, a
  // weighted mean of the points with weights w0, w1, w2 >= 0: never negative, so SDL's
  // truncation is the floor, which steps along a row (u and v by stepU and stepV a pixel) as a
  // quotient and a remainder.
  const int64_t stepU = e0.stepX * toX0 + e1.stepX * toX1;
  const int64_t stepV = e0.stepX * toY0 + e1.stepX * toY1;
  const int64_t stepUq = FloorDiv(stepU, area), stepUr = stepU - stepUq * area;
  const int64_t stepVq = FloorDiv(stepV, area), stepVr = stepV - stepVq * area;

  const int pitch = target->pitch;
  uint8_t* origin = static_cast<uint8_t*>(target->pixels) +
                    static_cast<ptrdiff_t>(t.box.y) * pitch + static_cast<ptrdiff_t>(t.box.x) * 4;
  constexpr int CHUNK = 64;
  uint32_t texels[CHUNK];
  Rows(t, [&](int y, int64_t lo, int64_t hi) {
    const int64_t w0 = e0.start + lo * e0.stepX + y * e0.stepY;
    const int64_t w1 = e1.start + lo * e1.stepX + y * e1.stepY;
    const int64_t nx = w0 * toX0 + w1 * toX1 + baseX, ny = w0 * toY0 + w1 * toY1 + baseY;
    int64_t qx = nx / area, rx = nx % area, qy = ny / area, ry = ny % area;
    uint8_t* dst = origin + static_cast<ptrdiff_t>(y) * pitch + lo * 4;
    for (int64_t x = lo; x <= hi;) {
      const int n = static_cast<int>(std::min<int64_t>(CHUNK, hi - x + 1));
      for (int i = 0; i < n; ++i) {
        std::memcpy(&texels[i], source.pixels + static_cast<ptrdiff_t>(qy) * source.pitch + qx * 4,
                    4);
        qx += stepUq;
        rx += stepUr;
        if (rx >= area) ++qx, rx -= area;
        qy += stepVq;
        ry += stepVr;
        if (ry >= area) ++qy, ry -= area;
      }
      SoftwareBlit::BlendRun(dst, reinterpret_cast<const uint8_t*>(texels), n, k);
      dst += static_cast<ptrdiff_t>(n) * 4;
      x += n;
    }
  });
  return true;
}

void SoftwareFill::FillRect(SDL_Surface* target, const SDL_Rect* clip, const SDL_Rect& rect,
                            const SDL_Color& color) {
  SDL_Rect area = Intersect(rect, SurfaceClip(target, clip));
  if (area.w <= 0 || area.h <= 0) return;
  const Uint32 pixel = SDL_MapRGBA(target->format, color.r, color.g, color.b, color.a);
  const int pitch = target->pitch / 4;
  Uint32* row =
      static_cast<Uint32*>(target->pixels) + static_cast<ptrdiff_t>(area.y) * pitch + area.x;
  for (int y = 0; y < area.h; ++y, row += pitch) FillRun(row, row + area.w, pixel);
}

}  // namespace engine
