#pragma once

// The software renderer's blended texture copies, written straight into its target.

#include <cstdint>

struct SDL_Surface;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_Color;

namespace engine {

/// Copies texture pixels at their own size with SDL_BLENDMODE_BLEND into a 32-bit RGBA surface,
/// giving the pixels SDL 2.26's software renderer gives the same SDL_RenderCopyF: a plain copy
/// takes its x86 per-pixel alpha blitter, a tinted one (colour or alpha modulation, and glyph
/// images, which come in another byte order) its generic per-pixel blitter, one channel of one
/// pixel at a time. This does the same arithmetic four pixels at once, and skips runs of
/// pixels that are wholly clear.
class SoftwareBlit {
 public:
  /// The bytes of a texture as its SDL surface holds them.
  struct Source {
    enum class Order { Rgba, Bgra };  ///< SDL_PIXELFORMAT_RGBA32 or SDL_PIXELFORMAT_ARGB8888
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
    Order order = Order::Rgba;
  };

  /// Whether the SDL in use is the one reproduced and `target` a surface it draws into exactly.
  static bool Supports(const SDL_Surface* target);

  /// Draws `from` of `source` (the whole texture when null) at `to` with SDL_BLENDMODE_BLEND
  /// and `tint` as the texture's colour and alpha modulation, within `clip` (the renderer's,
  /// or null). Returns false, drawing nothing, for a copy SDL would stretch or take another
  /// blitter for: SDL must draw that one.
  static bool Copy(SDL_Surface* target, const SDL_Rect* clip, const Source& source,
                   const SDL_Rect* from, const SDL_FRect& to, const SDL_Color& tint);

  /// Blends `n` pixels of `src` (the target's byte order) over `dst` with SDL_Blit_Slow's
  /// arithmetic and `tint` as the modulation, as SDL's textured triangles blend every pixel.
  static void BlendRun(uint8_t* dst, const uint8_t* src, int n, const SDL_Color& tint);
};

}  // namespace engine
