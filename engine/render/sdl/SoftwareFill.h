#pragma once

// The software renderer's solid fills and textured triangles, written straight into its target.

#include "engine/render/sdl/SoftwareBlit.h"

struct SDL_Surface;
struct SDL_Rect;
struct SDL_Vertex;
struct SDL_Color;

namespace engine {

/// Fills untextured triangles and translucent rectangles into a 32-bit RGBA surface with the
/// pixels SDL 2.26's software renderer gives them. For triangles: its integer edge functions at
/// pixel centres, its top-left rule, its bounding box, and for a translucent colour the blend of
/// its temporary surface. For rectangles: its blended fill. SDL tests every pixel of a
/// triangle's box (and blends through a surface the size of the box) and fills a translucent
/// rectangle through a generic per-pixel path; this works out each row's run of covered pixels
/// from the same edge functions and blends with the same integer arithmetic, many pixels at once.
class SoftwareFill {
 public:
  /// Whether the SDL in use is the one reproduced and `target` a surface it fills exactly.
  static bool Supports(const SDL_Surface* target);

  /// Fills the triangle a, b, c (positions in the surface's pixels, as SDL_RenderGeometry takes
  /// them) with SDL_BLENDMODE_BLEND when `blend`, else SDL_BLENDMODE_NONE. `clip` is the
  /// renderer's clip rectangle, or null. Returns false, drawing nothing, for a triangle outside
  /// what it reproduces (corners of different colours, coordinates past SDL's 32-bit
  /// arithmetic): SDL must draw that one.
  static bool Triangle(SDL_Surface* target, const SDL_Rect* clip, const SDL_Vertex& a,
                       const SDL_Vertex& b, const SDL_Vertex& c, bool blend);

  /// Draws the textured triangle a, b, c (positions in the surface's pixels, texture
  /// coordinates 0..1 of `source`, an RGBA32 texture with SDL_BLENDMODE_BLEND) as SDL's
  /// SDL_SW_BlitTriangle does: its edge functions, its texture points (each truncated, the
  /// largest pulled in by one), the texel of each pixel by its integer barycentric division, and
  /// its generic blend with the corners' colour. Returns false, drawing nothing, for a triangle
  /// outside what it reproduces (corners of different colours, texture points past the texture,
  /// numbers past SDL's 32-bit arithmetic): SDL must draw that one.
  static bool TexturedTriangle(SDL_Surface* target, const SDL_Rect* clip,
                               const SoftwareBlit::Source& source, const SDL_Vertex& a,
                               const SDL_Vertex& b, const SDL_Vertex& c);

  /// Blends `color` over `rect` (the pixels SDL_RenderFillRectF takes for its float rectangle)
  /// as SDL_BLENDMODE_BLEND fills it, within `clip` (the renderer's, or null).
  static void BlendRect(SDL_Surface* target, const SDL_Rect* clip, const SDL_Rect& rect,
                        const SDL_Color& color);

  /// Fills `rect` with `color` as SDL_BLENDMODE_NONE fills it (SDL_FillRects), within `clip`.
  /// SDL writes a large fill with non-temporal stores, which send it out of the cache right
  /// before the walls are drawn over it; these are ordinary stores of the same bytes.
  static void FillRect(SDL_Surface* target, const SDL_Rect* clip, const SDL_Rect& rect,
                       const SDL_Color& color);
};

}  // namespace engine
