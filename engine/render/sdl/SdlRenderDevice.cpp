// The whole SDL drawing backend: renderer set-up, texture uploads, the caches of tinted
// stretches and of text, the software paths the golden pictures rely on, screenshots. It is long
// because every other file of the engine stays free of SDL's drawing calls.

#include "engine/render/sdl/SdlRenderDevice.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/render/sdl/SoftwareBlit.h"
#include "engine/render/sdl/SoftwareFill.h"

namespace engine {

namespace {

constexpr uint64_t TEXT_CACHE_KEEP_FRAMES = 120;
constexpr size_t TEXT_CACHE_SOFT_LIMIT = 256;
constexpr int PRESCALE_MAX_PIXELS = 2048 * 2048;
constexpr size_t PRESCALE_CACHE_LIMIT = 512;
/// About 64 MB of cached copies at most, whatever the tints do.
constexpr size_t PRESCALE_CACHE_MAX_PIXELS = 16u * 1024 * 1024;
constexpr uint32_t NO_TINT = 0xffffffffu;
/// Pixel coordinates beyond this (far past SDL's largest texture) never take the blitter.
constexpr float MAX_BLIT_COORDINATE = 65536.0f;

/// An uploaded copy of a Texture. The renderer frees every texture it made when it goes, so a
/// handle outliving its device must not free again.
struct SdlTextureHandle : Texture::NativeHandle {
  SDL_Texture* texture = nullptr;
  uint64_t revision = 0;
  const void* device = nullptr;
  std::shared_ptr<bool> deviceAlive;
  ~SdlTextureHandle() override {
    if (texture && deviceAlive && *deviceAlive) SDL_DestroyTexture(texture);
  }
};

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return static_cast<uint32_t>(r) << 24 | static_cast<uint32_t>(g) << 16 |
         static_cast<uint32_t>(b) << 8 | a;
}

/// The pixels of a streaming texture of the software renderer: its lock hands out the texture's
/// own surface, which stays where it is until the texture goes. Empty for any other texture.
SoftwareBlit::Source StreamingPixels(SDL_Texture* texture) {
  SoftwareBlit::Source source;
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 ||
      access != SDL_TEXTUREACCESS_STREAMING || format != SDL_PIXELFORMAT_RGBA32)
    return source;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return source;
  SDL_UnlockTexture(texture);
  source.pixels = static_cast<const uint8_t*>(pixels);
  source.width = w;
  source.height = h;
  source.pitch = pitch;
  return source;
}

/// The pixels SDL's software renderer fills for a float rectangle: it truncates each field.
SDL_Rect FillRectPixels(const SDL_FRect& f) {
  return {static_cast<int>(f.x), static_cast<int>(f.y), std::max(static_cast<int>(f.w), 1),
          std::max(static_cast<int>(f.h), 1)};
}

/// Goes through triangles the way SDL_SW_RenderGeometryRaw does: two in a row that it draws as
/// one rectangle (two shared corners, a corner at the top left and one at the bottom right, both
/// remaining corners making right angles with them, one colour) go to `pair` as six indices,
/// every other triangle to `single` as three.
template <typename Single, typename Pair>
void PairLikeSdl(const std::vector<SDL_Vertex>& v, const int* idx, size_t indexCount, Single single,
                 Pair pair) {
  auto xy = [&](int k) { return v[static_cast<size_t>(k)].position; };
  auto colour = [&](int k) {
    const SDL_Color& c = v[static_cast<size_t>(k)].color;
    return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 |
           static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.a) << 24;
  };
  int prev[6] = {-1, -1, -1, -1, -1, -1};
  for (size_t i = 0; i < indexCount; i += 3) {
    const int k0 = idx[i], k1 = idx[i + 1], k2 = idx[i + 2];
    if (prev[0] == -1) {
      prev[0] = k0, prev[1] = k1, prev[2] = k2;
      continue;
    }
    // SDL_SW_RenderGeometryRaw's test, condition for condition: two shared corners, a corner
    // at the top left and one at the bottom right, both remaining corners making right angles
    // with them, one colour.
    int shared = 0;
    for (int j = 0; j < 3; ++j) shared += prev[j] == k0 || prev[j] == k1 || prev[j] == k2;
    bool quad = shared == 2;
    if (quad) {
      float x0 = xy(k0).x, y0 = xy(k0).y, x1 = xy(k1).x, y1 = xy(k1).y, x2 = xy(k2).x,
            y2 = xy(k2).y;
      int A = x0 <= x1 && y0 <= y1 ? (x0 <= x2 && y0 <= y2 ? k0 : k2)
                                   : (x1 <= x2 && y1 <= y2 ? k1 : k2);
      int B = x0 >= x1 && y0 >= y1 ? (x0 >= x2 && y0 >= y2 ? k0 : k2)
                                   : (x1 >= x2 && y1 >= y2 ? k1 : k2);
      int C = k0 != A && k0 != B ? k0 : k1 != A && k1 != B ? k1 : k2;
      int C2 = prev[0] != A && prev[0] != B   ? prev[0]
               : prev[1] != A && prev[1] != B ? prev[1]
                                              : prev[2];
      auto rightAngle = [&](int c) {
        return (xy(A).x == xy(c).x && xy(B).y == xy(c).y) ||
               (xy(A).y == xy(c).y && xy(B).x == xy(c).x);
      };
      quad = rightAngle(C) && rightAngle(C2) && colour(A) == colour(B) && colour(A) == colour(C) &&
             colour(A) == colour(C2);
    }
    if (quad) {
      prev[3] = k0, prev[4] = k1, prev[5] = k2;
      pair(prev);
      prev[0] = -1;
      continue;
    }
    single(prev);
    prev[0] = k0, prev[1] = k1, prev[2] = k2;
  }
  if (prev[0] != -1) single(prev);
}

}  // namespace

SdlRenderDevice::SdlRenderDevice(const Config& config)
    : _config(config), _video(SDL_INIT_VIDEO), _alive(std::make_shared<bool>(true)) {}

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::Create(const Config& config, std::string& error) {
  std::unique_ptr<SdlRenderDevice> d(new SdlRenderDevice(config));
  if (!d->_video.ok()) {
    error = "cannot start SDL video: " + d->_video.error();
    return nullptr;
  }
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (config.offscreen && driver && SDL_strcasecmp(driver, "software") == 0) {
    // A software picture needs no window at all: the renderer draws into a surface of ours,
    // which the triangle filler can then write into as well. The pixels are the same: the
    // renderer is SDL's software one either way, with a target of the same format.
    d->_surface =
        SDL_CreateRGBSurfaceWithFormat(0, config.width, config.height, 32, SDL_PIXELFORMAT_RGBA32);
    d->_renderer = d->_surface ? SDL_CreateSoftwareRenderer(d->_surface) : nullptr;
    if (!d->_renderer) {
      error = std::string("cannot create the offscreen target: ") + SDL_GetError();
      return nullptr;
    }
    d->_rendererName = "software";
    d->_software = true;
    d->_softwareFill = SoftwareFill::Supports(d->_surface);
    SDL_SetRenderDrawBlendMode(d->_renderer, SDL_BLENDMODE_BLEND);
    d->_lastPresent = std::chrono::steady_clock::now();
    d->BeginFrame();
    return d;
  }
  uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.offscreen)
    flags |= SDL_WINDOW_HIDDEN;
  else
    flags |= SDL_WINDOW_RESIZABLE | (config.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  d->_window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
  if (!d->_window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  d->_fullscreen = !config.offscreen && config.fullscreen;
  uint32_t rflags = config.offscreen ? SDL_RENDERER_TARGETTEXTURE : 0;
  if (!config.offscreen && config.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
  d->_renderer = SDL_CreateRenderer(d->_window, -1, rflags);
  if (!d->_renderer) d->_renderer = SDL_CreateRenderer(d->_window, -1, SDL_RENDERER_SOFTWARE);
  if (!d->_renderer) {
    error = std::string("cannot create a renderer: ") + SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(d->_renderer, &info) == 0) {
    d->_rendererName = info.name;
    d->_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || d->_rendererName == "software";
    d->_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  if (config.offscreen) {
    d->_target = SDL_CreateTexture(d->_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                   config.width, config.height);
    if (!d->_target || SDL_SetRenderTarget(d->_renderer, d->_target) != 0) {
      error = std::string("cannot create the offscreen target: ") + SDL_GetError();
      return nullptr;
    }
  }
  SDL_SetRenderDrawBlendMode(d->_renderer, SDL_BLENDMODE_BLEND);
  SDL_DisplayMode mode;
  if (!config.offscreen && SDL_GetWindowDisplayMode(d->_window, &mode) == 0)
    d->_refreshHz = static_cast<float>(mode.refresh_rate);
  d->_lastPresent = std::chrono::steady_clock::now();
  d->BeginFrame();
  return d;
}

SdlRenderDevice::~SdlRenderDevice() {
  ReleaseTextCache();
  if (_static) SDL_DestroyTexture(_static);
  for (Tinted& t : _tinted)
    if (t.texture) SDL_DestroyTexture(t.texture);
  for (auto& [k, p] : _prescaled) SDL_DestroyTexture(p.texture);
  _prescaled.clear();
  _prescaledPixels = 0;
  *_alive = false;
  if (_target) SDL_DestroyTexture(_target);
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_surface) SDL_FreeSurface(_surface);
  if (_window) SDL_DestroyWindow(_window);
}

uint32_t SdlRenderDevice::windowId() const {
  return _window && !_config.offscreen ? SDL_GetWindowID(_window) : 0;
}

void SdlRenderDevice::ReleaseTextCache() {
  for (auto& [k, img] : _textCache) {
    if (img.texture) SDL_DestroyTexture(img.texture);
    if (img.pixels) SDL_FreeSurface(img.pixels);
  }
  _textCache.clear();
}

void SdlRenderDevice::BeginFrame() {
  ++_frame;
  _onStaticLayer = false;
  if (_config.offscreen) {
    _width = _config.width;
    _height = _config.height;
    Screen::Set(_width, _height, 1.0f);
    Screen::SetFullScreenFlag(false);
  } else {
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    SDL_GetWindowSize(_window, &ww, &wh);
    _width = std::max(1, w);
    _height = std::max(1, h);
    Screen::Set(_width, _height, ww > 0 ? static_cast<float>(_width) / ww : 1.0f);
    Screen::SetFullScreenFlag(_fullscreen);
  }
  SDL_RenderSetClipRect(_renderer, nullptr);
  // Old text images go when the cache grows; a steady HUD keeps reusing its own.
  if (_textCache.size() > TEXT_CACHE_SOFT_LIMIT) {
    for (auto it = _textCache.begin(); it != _textCache.end();) {
      if (_frame - it->second.lastUsed > TEXT_CACHE_KEEP_FRAMES) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        if (it->second.pixels) SDL_FreeSurface(it->second.pixels);
        it = _textCache.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void SdlRenderDevice::Clear(Color c) {
  _onStaticLayer = false;
  SDL_RenderSetClipRect(_renderer, nullptr);
  SDL_SetRenderDrawColor(_renderer, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
  SDL_RenderClear(_renderer);
}

SDL_Texture* SdlRenderDevice::Upload(const Texture& t) {
  auto* h = dynamic_cast<SdlTextureHandle*>(t.native());
  if (h && h->device == this && h->revision == t.revision() && h->texture) return h->texture;
  const std::vector<uint8_t>& px = t.pixels();
  if (t.width() <= 0 || t.height() <= 0 ||
      px.size() != static_cast<size_t>(t.width()) * t.height() * 4)
    return nullptr;
  SDL_Texture* tex = nullptr;
  if (h && h->device == this && h->texture) {
    int w = 0, hh = 0;
    SDL_QueryTexture(h->texture, nullptr, nullptr, &w, &hh);
    if (w == t.width() && hh == t.height()) tex = h->texture;
  }
  if (!tex) {
    tex = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width(),
                            t.height());
    if (!tex) return nullptr;
    auto nh = std::make_unique<SdlTextureHandle>();
    nh->texture = tex;
    nh->device = this;
    nh->deviceAlive = _alive;
    h = nh.get();
    t.SetNative(std::move(nh));
  }
  SDL_UpdateTexture(tex, nullptr, px.data(), t.width() * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, t.filterMode() == Texture::FilterMode::Point ? SDL_ScaleModeNearest
                                                                            : SDL_ScaleModeLinear);
  h->revision = t.revision();
  return tex;
}

void SdlRenderDevice::SetClip(const Rect* clip) {
  _clipped = clip != nullptr;
  if (!clip) {
    SDL_RenderSetClipRect(_renderer, nullptr);
    return;
  }
  int x0 = static_cast<int>(std::floor(clip->xMin()));
  int x1 = static_cast<int>(std::ceil(clip->xMax()));
  int top = _height - static_cast<int>(std::ceil(clip->yMax()));
  int bottom = _height - static_cast<int>(std::floor(clip->yMin()));
  SDL_Rect r{x0, top, std::max(0, x1 - x0), std::max(0, bottom - top)};
  SDL_RenderSetClipRect(_renderer, &r);
}

void SdlRenderDevice::EvictPrescaled(size_t pixelsWanted) {
  // Least recently used first; what this frame drew stays, so a frame never redoes its copies.
  while (!_prescaled.empty() && (_prescaled.size() >= PRESCALE_CACHE_LIMIT ||
                                 _prescaledPixels + pixelsWanted > PRESCALE_CACHE_MAX_PIXELS)) {
    auto oldest = _prescaled.begin();
    for (auto p = _prescaled.begin(); p != _prescaled.end(); ++p)
      if (p->second.lastUsed < oldest->second.lastUsed) oldest = p;
    if (oldest->second.lastUsed >= _frame) return;
    SDL_DestroyTexture(oldest->second.texture);
    _prescaledPixels -= oldest->second.pixels;
    _prescaled.erase(oldest);
  }
}

SdlRenderDevice::PrescaledImage* SdlRenderDevice::Prescaled(const Texture& texture,
                                                            SDL_Texture* tex, const SDL_Rect& src,
                                                            int w, int h, uint32_t tint) {
  PrescaleKey base =
      std::make_tuple(&texture, texture.revision(), src.x, src.y, src.w, src.h, w, h);
  auto key = std::make_tuple(base, tint);
  auto it = _prescaled.find(key);
  if (it != _prescaled.end()) {
    it->second.lastUsed = _frame;
    return &it->second;
  }
  if (tint != NO_TINT) {
    if (_lastTint.size() >= PRESCALE_CACHE_LIMIT) _lastTint.clear();
    auto last = _lastTint.find(base);
    bool steady = last == _lastTint.end() || last->second == tint;
    _lastTint[base] = tint;
    if (!steady) return nullptr;
  }
  size_t pixels = static_cast<size_t>(w) * h;
  if (pixels > PRESCALE_CACHE_MAX_PIXELS) return nullptr;
  EvictPrescaled(pixels);
  if (_prescaled.size() >= PRESCALE_CACHE_LIMIT ||
      _prescaledPixels + pixels > PRESCALE_CACHE_MAX_PIXELS)
    return nullptr;
  Uint8 tr = tint >> 24, tg = (tint >> 16) & 0xff, tb = (tint >> 8) & 0xff, ta = tint & 0xff;
  const std::vector<uint8_t>& px = texture.pixels();
  const bool inside = src.x >= 0 && src.y >= 0 && src.x + src.w <= texture.width() &&
                      src.y + src.h <= texture.height() &&
                      px.size() == static_cast<size_t>(texture.width()) * texture.height() * 4;
  SDL_Texture* scaled = nullptr;
  if (_softwareFill && inside && texture.filterMode() == Texture::FilterMode::Bilinear &&
      (w != src.w || h != src.h))
    scaled = StretchTinted(texture, src, w, h, tr, tg, tb, ta);
  if (!scaled) scaled = StretchThroughRenderer(tex, src, w, h, tr, tg, tb, ta);
  if (!scaled) return nullptr;
  // Stretching keeps full alpha full, so the source tells whether the copy needs blending.
  // A source reaching past the texture leaves part of the copy clear.
  bool opaque = ta == 255 && inside;
  for (int y = src.y; opaque && y < src.y + src.h; ++y)
    for (int x = src.x; x < src.x + src.w; ++x)
      if (px[(static_cast<size_t>(y) * texture.width() + x) * 4 + 3] != 255) {
        opaque = false;
        break;
      }
  SDL_SetTextureBlendMode(scaled, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  _prescaledPixels += pixels;
  return &(_prescaled[key] = {scaled, _frame, pixels, opaque, StreamingPixels(scaled)});
}

SDL_Texture* SdlRenderDevice::StretchTinted(const Texture& texture, const SDL_Rect& src, int w,
                                            int h, uint8_t tr, uint8_t tg, uint8_t tb, uint8_t ta) {
  // SDL's own way there (a target texture cleared, then a tinted linear copy into it) clears
  // the copy, stretches into a fresh temporary surface and tints through its generic per-pixel
  // blitter; on the first frame that is most of the sky's cost. The same stretch straight into
  // the texture and the blitter's integer tint (c * m / 255) in place give the same bytes.
  SDL_Texture* scaled =
      SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!scaled) return nullptr;
  void* out = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(scaled, nullptr, &out, &pitch) != 0) {
    SDL_DestroyTexture(scaled);
    return nullptr;
  }
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(texture.pixels().data()), texture.width(), texture.height(), 32,
      texture.width() * 4, SDL_PIXELFORMAT_RGBA32);
  SDL_Surface* to =
      SDL_CreateRGBSurfaceWithFormatFrom(out, w, h, 32, pitch, SDL_PIXELFORMAT_RGBA32);
  SDL_Rect fromRect = src;
  bool ok = from && to && SDL_SoftStretchLinear(from, &fromRect, to, nullptr) == 0;
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
  if (ok && (tr & tg & tb & ta) != 0xff) {
    const unsigned m[4] = {tr, tg, tb, ta};
    for (int y = 0; y < h; ++y) {
      uint8_t* p = static_cast<uint8_t*>(out) + static_cast<size_t>(y) * pitch;
      for (int x = 0; x < w * 4; x += 4)
        for (int c = 0; c < 4; ++c) p[x + c] = static_cast<uint8_t>(p[x + c] * m[c] / 255);
    }
  }
  SDL_UnlockTexture(scaled);
  if (!ok) {
    SDL_DestroyTexture(scaled);
    return nullptr;
  }
  return scaled;
}

SDL_Texture* SdlRenderDevice::StretchThroughRenderer(SDL_Texture* tex, const SDL_Rect& src, int w,
                                                     int h, uint8_t tr, uint8_t tg, uint8_t tb,
                                                     uint8_t ta) {
  SDL_Texture* scaled =
      SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!scaled) return nullptr;
  SDL_Texture* target = SDL_GetRenderTarget(_renderer);
  SDL_Rect clip;
  bool clipped = SDL_RenderIsClipEnabled(_renderer);
  if (clipped) SDL_RenderGetClipRect(_renderer, &clip);
  SDL_SetRenderTarget(_renderer, scaled);
  SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
  SDL_RenderClear(_renderer);
  // Tinting the copy once is what the blitter would otherwise do per pixel on every frame; the
  // plain blend it then takes has a fast path that the modulating one lacks.
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(tex, tr, tg, tb);
  SDL_SetTextureAlphaMod(tex, ta);
  SDL_RenderCopy(_renderer, tex, &src, nullptr);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  if (_surface) {
    // On our own target the copy moves into a streaming texture, whose bytes SoftwareBlit can
    // read when the copy is drawn.
    SDL_Texture* kept =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* out = nullptr;
    int pitch = 0;
    bool read = false;
    if (kept && SDL_LockTexture(kept, nullptr, &out, &pitch) == 0) {
      read = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out, pitch) == 0;
      SDL_UnlockTexture(kept);
    }
    if (read) {
      SDL_DestroyTexture(scaled);
      scaled = kept;
    } else if (kept) {
      SDL_DestroyTexture(kept);
    }
  }
  SDL_SetRenderTarget(_renderer, target);
  if (clipped) SDL_RenderSetClipRect(_renderer, &clip);
  return scaled;
}

void SdlRenderDevice::ConvertVertices(const Vertex2D* v, size_t vertexCount) {
  _scratch.resize(vertexCount);
  float h = static_cast<float>(_height);
  for (size_t i = 0; i < vertexCount; ++i) {
    SDL_Vertex& s = _scratch[i];
    s.position = {v[i].position.x, h - v[i].position.y};
    s.color = {ToByte(v[i].color.r), ToByte(v[i].color.g), ToByte(v[i].color.b),
               ToByte(v[i].color.a)};
    s.tex_coord = {v[i].uv.x, v[i].uv.y};
  }
}

bool SdlRenderDevice::Opaque(const int* indices, size_t indexCount) const {
  for (size_t i = 0; i < indexCount; ++i)
    if (_scratch[static_cast<size_t>(indices[i])].color.a != 255) return false;
  return true;
}

void SdlRenderDevice::DrawGeometry(SDL_Texture* tex, const int* indices, size_t indexCount,
                                   const Texture* texture) {
  if (indexCount == 0) return;
  // Opaque solid colour needs no blending, which the software rasteriser fills faster: it
  // blends through a temporary surface the size of each triangle's box.
  _onStaticLayer = false;
  bool opaque = !tex && Opaque(indices, indexCount);
  if (!tex && _softwareFill && !SDL_GetRenderTarget(_renderer)) {
    DrawSolidSoftware(indices, indexCount, !opaque);
    return;
  }
  if (tex && texture && _softwareFill && DrawsStraightIntoSurface() &&
      DrawTexturedSoftware(tex, *texture, indices, indexCount))
    return;
  if (!tex)
    SDL_SetRenderDrawBlendMode(_renderer, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(_renderer, tex, _scratch.data(), static_cast<int>(_scratch.size()), indices,
                     static_cast<int>(indexCount));
  if (opaque) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

bool SdlRenderDevice::DrawTexturedSoftware(SDL_Texture* tex, const Texture& texture, const int* idx,
                                           size_t indexCount) {
  // What SDL_RenderGeometry refuses (any texture coordinate outside the texture, an index
  // outside the vertices) and what it draws as rectangles stay SDL's; every other triangle is
  // drawn here.
  const int vertexCount = static_cast<int>(_scratch.size());
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  int w = 0, h = 0;
  if (vertexCount < 3 || indexCount % 3 != 0 || SDL_GetTextureBlendMode(tex, &blend) != 0 ||
      blend != SDL_BLENDMODE_BLEND || SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) != 0 ||
      w != texture.width() || h != texture.height() ||
      texture.pixels().size() != static_cast<size_t>(w) * h * 4)
    return false;
  for (size_t i = 0; i < indexCount; ++i)
    if (idx[i] < 0 || idx[i] >= vertexCount) return false;
  for (const SDL_Vertex& v : _scratch) {
    const float u = v.tex_coord.x, t = v.tex_coord.y;
    if (u < 0.0f || t < 0.0f || u > 1.0f || t > 1.0f) return false;
  }
  SoftwareBlit::Source source;
  source.pixels = texture.pixels().data();
  source.width = w;
  source.height = h;
  source.pitch = w * 4;
  SDL_Rect clipRect{0, 0, 0, 0};
  const bool clipped = SDL_RenderIsClipEnabled(_renderer);
  if (clipped) SDL_RenderGetClipRect(_renderer, &clipRect);
  const SDL_Rect* clip = clipped ? &clipRect : nullptr;
  auto triangle = [&](const int* t) {
    if (!SoftwareFill::TexturedTriangle(_surface, clip, source, _scratch[static_cast<size_t>(t[0])],
                                        _scratch[static_cast<size_t>(t[1])],
                                        _scratch[static_cast<size_t>(t[2])]))
      SDL_RenderGeometry(_renderer, tex, _scratch.data(), vertexCount, t, 3);
  };
  PairLikeSdl(_scratch, idx, indexCount, triangle, [&](const int* pair) {
    SDL_RenderGeometry(_renderer, tex, _scratch.data(), vertexCount, pair, 6);
  });
  return true;
}

void SdlRenderDevice::SetSoftwareFill(bool on) {
  _softwareFill = on && _surface && SoftwareFill::Supports(_surface);
}

void SdlRenderDevice::DrawSolidSoftware(const int* idx, size_t indexCount, bool blend) {
  // What SDL_RenderGeometry would refuse, it refuses; what it would draw as a rectangle (two
  // triangles forming an axis-aligned one of one colour, found the way SDL pairs them), SDL
  // draws. Every other triangle is filled here, straight into the target.
  const int vertexCount = static_cast<int>(_scratch.size());
  if (vertexCount < 3 || indexCount % 3 != 0) return;
  for (size_t i = 0; i < indexCount; ++i)
    if (idx[i] < 0 || idx[i] >= vertexCount) return;
  SDL_SetRenderDrawBlendMode(_renderer, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  // The clip SDL itself would apply, whoever set it.
  SDL_Rect clipRect{0, 0, 0, 0};
  const bool clipped = SDL_RenderIsClipEnabled(_renderer);
  if (clipped) SDL_RenderGetClipRect(_renderer, &clipRect);
  const SDL_Rect* clip = clipped ? &clipRect : nullptr;
  auto triangle = [&](const int* t) {
    if (!SoftwareFill::Triangle(_surface, clip, _scratch[static_cast<size_t>(t[0])],
                                _scratch[static_cast<size_t>(t[1])],
                                _scratch[static_cast<size_t>(t[2])], blend))
      SDL_RenderGeometry(_renderer, nullptr, _scratch.data(), vertexCount, t, 3);
  };
  PairLikeSdl(_scratch, idx, indexCount, triangle, [&](const int* pair) {
    SDL_RenderGeometry(_renderer, nullptr, _scratch.data(), vertexCount, pair, 6);
    // SDL leaves the rest of its call in the blend its rectangles set; for the opaque
    // colours of an unblended call that draws the same pixels.
  });
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderDevice::DrawSoftware(const Vertex2D* v, size_t vertexCount, const int* idx,
                                   size_t indexCount, const Texture* texture, SDL_Texture* tex) {
  // SDL's software rasteriser fills textured triangles pixel by pixel through temporary
  // surfaces; sprites, particles, sky layers and glyph quads are axis-aligned rectangles, which
  // its blitter copies many times faster. Everything else still goes as triangles.
  float h = static_cast<float>(_height);
  float tw = texture ? static_cast<float>(texture->width()) : 1.0f;
  float th = texture ? static_cast<float>(texture->height()) : 1.0f;
  _pending.clear();
  bool pendingOpaque = false;
  auto flush = [&] {
    DrawGeometry(tex, _pending.data(), _pending.size(), texture);
    _pending.clear();
  };
  // Triangles queue up in order; a change between opaque and translucent ones starts a new
  // call, so the opaque ones (walls) skip the blending path.
  auto queue = [&](const int* tri, size_t count) {
    bool opaque = !tex && Opaque(tri, count);
    if (!_pending.empty() && opaque != pendingOpaque) flush();
    pendingOpaque = opaque;
    _pending.insert(_pending.end(), tri, tri + count);
  };
  // A translucent solid quad whose corners SDL's rasteriser snaps onto one axis-aligned
  // rectangle (a backdrop seen through a camera a half turn around) fills just that rectangle.
  SDL_Rect quadPixels{0, 0, 0, 0};
  uint32_t _scratchRgba = 0;
  auto alignedPixels = [&](size_t at) {
    const int* q = idx + at;
    if (q[3] != q[0] || q[4] != q[2]) return false;
    const SDL_Vertex* c[4] = {
        &_scratch[static_cast<size_t>(q[0])], &_scratch[static_cast<size_t>(q[1])],
        &_scratch[static_cast<size_t>(q[2])], &_scratch[static_cast<size_t>(q[5])]};
    SDL_Color k = c[0]->color;
    if (k.a == 255) return false;
    int xs[4], ys[4];
    for (int n = 0; n < 4; ++n) {
      if (c[n]->color.r != k.r || c[n]->color.g != k.g || c[n]->color.b != k.b ||
          c[n]->color.a != k.a)
        return false;
      xs[n] = static_cast<int>(c[n]->position.x);
      ys[n] = static_cast<int>(c[n]->position.y);
    }
    bool h = ys[0] == ys[1] && xs[1] == xs[2] && ys[2] == ys[3] && xs[3] == xs[0];
    bool v = xs[0] == xs[1] && ys[1] == ys[2] && xs[2] == xs[3] && ys[3] == ys[0];
    if (!h && !v) return false;
    int x0 = std::min(xs[0], xs[2]), x1 = std::max(xs[0], xs[2]);
    int y0 = std::min(ys[0], ys[2]), y1 = std::max(ys[0], ys[2]);
    if (x1 <= x0 || y1 <= y0) return false;
    quadPixels = {x0, y0, x1 - x0, y1 - y0};
    _scratchRgba = Rgba(k.r, k.g, k.b, k.a);
    return true;
  };
  size_t i = 0;
  for (; i + 6 <= indexCount; i += 6) {
    int a = idx[i], b = idx[i + 1], c = idx[i + 2], d = idx[i + 5];
    bool quad = idx[i + 3] == a && idx[i + 4] == c;
    const Vertex2D *A = &v[a], *B = &v[b], *C = &v[c], *D = &v[d];
    bool alignedRect = false;
    // Corners a-b-c-d in order around a rectangle with axis-aligned sides, the texture not
    // turned within it, one colour.
    if (quad) {
      bool horizontalFirst = A->position.y == B->position.y && B->position.x == C->position.x &&
                             C->position.y == D->position.y && D->position.x == A->position.x;
      bool verticalFirst = A->position.x == B->position.x && B->position.y == C->position.y &&
                           C->position.x == D->position.x && D->position.y == A->position.y;
      quad = horizontalFirst || verticalFirst;
      alignedRect = quad;
      if (quad) {
        const Vertex2D* X = horizontalFirst ? B : D;  // shares y with A
        quad = X->uv.y == A->uv.y && C->uv.x == X->uv.x && !(A->position == C->position) &&
               (horizontalFirst ? D->uv.x == A->uv.x && D->uv.y == C->uv.y
                                : B->uv.x == A->uv.x && B->uv.y == C->uv.y);
      }
      quad = quad && A->color == B->color && A->color == C->color && A->color == D->color;
    }
    SDL_Rect src{0, 0, 0, 0};
    int flip = SDL_FLIP_NONE;
    if (quad && tex) {
      float u0 = A->uv.x * tw, u1 = C->uv.x * tw, v0 = A->uv.y * th, v1 = C->uv.y * th;
      // The corner A sits left or right, bottom or top: mirror the source to match.
      bool aLeft = A->position.x < C->position.x, aBottom = A->position.y < C->position.y;
      float left = aLeft ? u0 : u1, right = aLeft ? u1 : u0;
      float top = aBottom ? v1 : v0, bottom = aBottom ? v0 : v1;
      if (left > right) {
        std::swap(left, right);
        flip |= SDL_FLIP_HORIZONTAL;
      }
      if (top > bottom) {
        std::swap(top, bottom);
        flip |= SDL_FLIP_VERTICAL;
      }
      auto whole = [](float f) { return std::fabs(f - std::round(f)) < 1e-3f; };
      // Texture coordinates far outside any texture (a broken nine-slice) take the triangle
      // path, which clips them, instead of pixel sizes that overflow an int.
      auto near = [](float f) { return std::fabs(f) <= MAX_BLIT_COORDINATE; };
      quad = whole(left) && whole(right) && whole(top) && whole(bottom) && right > left &&
             bottom > top && near(left) && near(right) && near(top) && near(bottom);
      src = {static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)),
             static_cast<int>(std::lround(right - left)),
             static_cast<int>(std::lround(bottom - top))};
    }
    if (!quad && alignedRect && tex) {
      // An axis-aligned rectangle whose texture is turned a quarter (a sprite on a side wall):
      // SDL's software renderer takes such a triangle pair for a plain rectangle and draws the
      // texture unturned, so each triangle goes on its own.
      if (!_pending.empty()) flush();
      DrawGeometry(tex, idx + i, 3, texture);
      DrawGeometry(tex, idx + i + 3, 3, texture);
      continue;
    }
    if (!quad && !tex && alignedPixels(i) && !_pending.empty()) flush();
    if (!quad && !tex && alignedPixels(i) &&
        BlendOverStaticLayer(quadPixels, _scratchRgba, OverMethod::Triangles, idx + i))
      continue;
    if (!quad) {
      queue(idx + i, 3);
      queue(idx + i + 3, 3);
      continue;
    }
    if (!_pending.empty()) flush();
    float x0 = std::min(A->position.x, C->position.x), x1 = std::max(A->position.x, C->position.x);
    float y0 = std::min(A->position.y, C->position.y), y1 = std::max(A->position.y, C->position.y);
    // Edges snap to whole pixels, each on its own: neighbours that share an edge (the slices
    // of a nine-sliced panel being scaled) then meet exactly, with no gap between them.
    float left = std::round(x0), right = std::round(x1);
    float top = std::round(h - y1), bottom = std::round(h - y0);
    if (right <= left || bottom <= top) continue;
    SDL_FRect dst{left, top, right - left, bottom - top};
    Uint8 r = ToByte(A->color.r), g = ToByte(A->color.g), bl = ToByte(A->color.b),
          al = ToByte(A->color.a);
    if (tex) {
      SDL_Texture* from = tex;
      SDL_Rect fromRect = src;
      bool sized = dst.w <= MAX_BLIT_COORDINATE && dst.h <= MAX_BLIT_COORDINATE;
      int dw = sized ? static_cast<int>(std::lround(dst.w)) : 0;
      int dh = sized ? static_cast<int>(std::lround(dst.h)) : 0;
      // Stretched or tinted quads (sky layers, sprites, particles) mostly keep their size and
      // colour on screen from frame to frame: stretch and tint once and copy the result as is.
      uint32_t tint = static_cast<uint32_t>(r) << 24 | static_cast<uint32_t>(g) << 16 |
                      static_cast<uint32_t>(bl) << 8 | al;
      bool stretched = dw != src.w || dh != src.h;
      bool modulate = tint != NO_TINT;
      bool blended = true;
      PrescaledImage* copy = nullptr;
      if (flip == SDL_FLIP_NONE && dw > 0 && dh > 0 && int64_t{dw} * dh <= PRESCALE_MAX_PIXELS &&
          (stretched || modulate)) {
        copy = Prescaled(*texture, tex, src, dw, dh, tint);
        if (copy) {
          modulate = false;
        } else if (modulate && stretched) {
          // A changing tint goes on a cached plain stretch.
          copy = Prescaled(*texture, tex, src, dw, dh, NO_TINT);
        }
        if (copy) {
          from = copy->texture;
          fromRect = {0, 0, dw, dh};
          dst.w = static_cast<float>(dw);
          dst.h = static_cast<float>(dh);
          blended = !copy->opaque;
        }
      }
      _onStaticLayer = false;
      // The copy's own bytes, where they are ours to read: the texture's, or the cached copy's.
      SoftwareBlit::Source source;
      if (from == tex && texture->pixels().size() ==
                             static_cast<size_t>(texture->width()) * texture->height() * 4) {
        source.pixels = texture->pixels().data();
        source.width = texture->width();
        source.height = texture->height();
        source.pitch = texture->width() * 4;
      } else if (copy && from == copy->texture) {
        source = copy->source;
      }
      // Unmodulated, SDL copies with the texture's own modulation, which its renderer leaves
      // as the last triangle pair it drew as a rectangle set it.
      Uint8 mr = r, mg = g, mb = bl, ma = al;
      if (!modulate && (SDL_GetTextureColorMod(from, &mr, &mg, &mb) != 0 ||
                        SDL_GetTextureAlphaMod(from, &ma) != 0))
        source.pixels = nullptr;
      if (flip == SDL_FLIP_NONE && (blended || modulate) &&
          BlitOwn(source, &fromRect, dst, mr, mg, mb, ma))
        continue;
      if (modulate) {
        SDL_SetTextureColorMod(from, r, g, bl);
        SDL_SetTextureAlphaMod(from, al);
        // An opaque copy is drawn unblended, which would lose the tint's alpha.
        if (!blended) SDL_SetTextureBlendMode(from, SDL_BLENDMODE_BLEND);
      }
      // The plain copy avoids the rotating path that SDL takes for any flipped copy.
      if (flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(_renderer, from, &fromRect, &dst);
      else
        SDL_RenderCopyExF(_renderer, from, &fromRect, &dst, 0.0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
      if (modulate) {
        SDL_SetTextureColorMod(from, 255, 255, 255);
        SDL_SetTextureAlphaMod(from, 255);
        if (!blended) SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
      }
    } else if (al == 255 || !BlendOverStaticLayer(FillRectPixels(dst), Rgba(r, g, bl, al),
                                                  OverMethod::Rect, nullptr)) {
      _onStaticLayer = false;
      if (al == 255 && _softwareFill && DrawsStraightIntoSurface()) {
        SDL_Rect clip{0, 0, 0, 0};
        const bool clipped = SDL_RenderIsClipEnabled(_renderer);
        if (clipped) SDL_RenderGetClipRect(_renderer, &clip);
        SoftwareFill::FillRect(_surface, clipped ? &clip : nullptr, FillRectPixels(dst),
                               SDL_Color{r, g, bl, al});
        continue;
      }
      if (al < 255 && _softwareFill && !SDL_GetRenderTarget(_renderer)) {
        // SDL's blended fill of this format goes through its slowest generic path (a
        // full-screen shade costs milliseconds); the same arithmetic, four bytes at a time.
        SDL_Rect clip{0, 0, 0, 0};
        bool clipped = SDL_RenderIsClipEnabled(_renderer);
        if (clipped) SDL_RenderGetClipRect(_renderer, &clip);
        SoftwareFill::BlendRect(_surface, clipped ? &clip : nullptr, FillRectPixels(dst),
                                SDL_Color{r, g, bl, al});
        continue;
      }
      SDL_SetRenderDrawBlendMode(_renderer, al == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(_renderer, r, g, bl, al);
      SDL_RenderFillRectF(_renderer, &dst);
      SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    }
  }
  for (; i + 3 <= indexCount; i += 3) queue(idx + i, 3);
  if (!_pending.empty()) flush();
}

void SdlRenderDevice::DrawTriangles(const Vertex2D* v, size_t vertexCount, const int* indices,
                                    size_t indexCount, const Texture* texture, const Rect* clip) {
  if (vertexCount == 0 || indexCount < 3) return;
  if (clip && (clip->width <= 0 || clip->height <= 0)) return;
  SDL_Texture* tex = texture ? Upload(*texture) : nullptr;
  if (texture && !tex) return;
  SetClip(clip);
  ConvertVertices(v, vertexCount);
  if (_software)
    DrawSoftware(v, vertexCount, indices, indexCount, texture, tex);
  else
    DrawGeometry(tex, indices, indexCount);
  if (clip) SDL_RenderSetClipRect(_renderer, nullptr);
}

void SdlRenderDevice::DrawStaticLayer(uint64_t key, Color clear,
                                      const std::function<void()>& draw) {
  // The GPU blends the layers for next to nothing; the software blender pays per pixel.
  if (!_software) {
    Clear(clear);
    draw();
    return;
  }
  SDL_RenderSetClipRect(_renderer, nullptr);
  if (_staticValid && key == _staticKey && _staticWidth == _width && _staticHeight == _height) {
    if (!CopyStaticPixels()) SDL_RenderCopy(_renderer, _static, nullptr, nullptr);
    ++_staticCopies;
    _onStaticLayer = true;
    _blendedOver.clear();
    return;
  }
  // A layer that changes every frame (a fading tint) is not worth keeping: only a key seen
  // twice running is.
  bool keep = key == _seenStaticKey;
  _seenStaticKey = key;
  if (keep && (!_static || _staticWidth != _width || _staticHeight != _height)) {
    if (_static) SDL_DestroyTexture(_static);
    Uint32 format = SDL_PIXELFORMAT_RGBA32;
    if (!_config.offscreen && _window) format = SDL_GetWindowPixelFormat(_window);
    _static = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, _width, _height);
    _staticWidth = _width;
    _staticHeight = _height;
    if (_static) SDL_SetTextureBlendMode(_static, SDL_BLENDMODE_NONE);
  }
  _staticValid = false;
  _staticPixelsValid = false;
  SDL_Texture* target = SDL_GetRenderTarget(_renderer);
  if (!keep || !_static || SDL_SetRenderTarget(_renderer, _static) != 0) {
    Clear(clear);
    draw();
    return;
  }
  Clear(clear);
  draw();
  SDL_SetRenderTarget(_renderer, target);
  SDL_RenderSetClipRect(_renderer, nullptr);
  SDL_RenderCopy(_renderer, _static, nullptr, nullptr);
  KeepStaticPixels();
  _staticKey = key;
  _staticValid = true;
  for (Tinted& t : _tinted) t.valid = false;
  ++_staticDraws;
  _onStaticLayer = true;
  _blendedOver.clear();
}

bool SdlRenderDevice::DrawsStraightIntoSurface() const {
  if (!_surface || SDL_GetRenderTarget(_renderer) || SDL_MUSTLOCK(_surface)) return false;
  SDL_Rect viewport;
  SDL_RenderGetViewport(_renderer, &viewport);
  float sx = 0, sy = 0;
  SDL_RenderGetScale(_renderer, &sx, &sy);
  return viewport.x == 0 && viewport.y == 0 && viewport.w == _surface->w &&
         viewport.h == _surface->h && sx == 1.0f && sy == 1.0f;
}

bool SdlRenderDevice::StaticPixelsApply() const {
  // Only where SDL's copy of the kept picture is a plain copy of every byte: straight into our
  // own target, across all of it.
  return DrawsStraightIntoSurface() && _surface->w == _staticWidth && _surface->h == _staticHeight;
}

bool SdlRenderDevice::BlitOwn(const SoftwareBlit::Source& source, const SDL_Rect* from,
                              const SDL_FRect& to, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // SDL's blitters take a pixel at a time (its generic one a channel at a time, through
  // format tables) for the sprites, panels and text drawn over every frame.
  if (!_softwareFill || !source.pixels || !DrawsStraightIntoSurface()) return false;
  SDL_Rect clip{0, 0, 0, 0};
  const bool clipped = SDL_RenderIsClipEnabled(_renderer);
  if (clipped) SDL_RenderGetClipRect(_renderer, &clip);
  return SoftwareBlit::Copy(_surface, clipped ? &clip : nullptr, source, from, to,
                            SDL_Color{r, g, b, a});
}

void SdlRenderDevice::KeepStaticPixels() {
  if (!StaticPixelsApply()) return;
  const size_t row = static_cast<size_t>(_surface->w) * 4;
  _staticPixels.resize(row * static_cast<size_t>(_surface->h));
  const auto* from = static_cast<const uint8_t*>(_surface->pixels);
  for (int y = 0; y < _surface->h; ++y)
    std::memcpy(_staticPixels.data() + row * static_cast<size_t>(y),
                from + static_cast<ptrdiff_t>(y) * _surface->pitch, row);
  _staticPixelsValid = true;
}

bool SdlRenderDevice::CopyStaticPixels() {
  // SDL copies with non-temporal stores, which send the whole picture out to memory just before
  // the walls and the heads-up display are drawn over it; an ordinary copy leaves it in the
  // cache for them. The bytes are the same.
  if (!_staticPixelsValid || !StaticPixelsApply()) return false;
  const size_t row = static_cast<size_t>(_surface->w) * 4;
  if (_staticPixels.size() != row * static_cast<size_t>(_surface->h)) return false;
  auto* to = static_cast<uint8_t*>(_surface->pixels);
  for (int y = 0; y < _surface->h; ++y)
    std::memcpy(to + static_cast<ptrdiff_t>(y) * _surface->pitch,
                _staticPixels.data() + row * static_cast<size_t>(y), row);
  return true;
}

SDL_Texture* SdlRenderDevice::TintedStaticLayer(uint32_t rgba, OverMethod method) {
  Tinted& t = _tinted[static_cast<int>(method)];
  if (t.valid && t.key == _staticKey && t.color == rgba) return t.texture;
  // A colour that changes from one frame to the next is not worth a picture.
  bool steady = rgba == t.lastAsked;
  t.lastAsked = rgba;
  if (!steady) return nullptr;
  t.valid = false;
  if (t.texture) {
    int w = 0, h = 0;
    SDL_QueryTexture(t.texture, nullptr, nullptr, &w, &h);
    if (w != _staticWidth || h != _staticHeight) {
      SDL_DestroyTexture(t.texture);
      t.texture = nullptr;
    }
  }
  if (!t.texture) {
    Uint32 format = SDL_PIXELFORMAT_RGBA32;
    if (!_config.offscreen && _window) format = SDL_GetWindowPixelFormat(_window);
    t.texture =
        SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, _staticWidth, _staticHeight);
    if (!t.texture) return nullptr;
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
  }
  SDL_Texture* target = SDL_GetRenderTarget(_renderer);
  if (SDL_SetRenderTarget(_renderer, t.texture) != 0) return nullptr;
  SDL_RenderSetClipRect(_renderer, nullptr);
  SDL_RenderCopy(_renderer, _static, nullptr, nullptr);
  Uint8 r = rgba >> 24, g = (rgba >> 16) & 0xff, b = (rgba >> 8) & 0xff, a = rgba & 0xff;
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
  // Blended the way the rectangles it stands in for are, over the whole picture.
  if (method == OverMethod::Rect) {
    SDL_SetRenderDrawColor(_renderer, r, g, b, a);
    SDL_RenderFillRect(_renderer, nullptr);
  } else {
    // One triangle well past the picture: a pair forming a rectangle SDL would fill as one.
    float w = static_cast<float>(_staticWidth), h = static_cast<float>(_staticHeight);
    SDL_Color c{r, g, b, a};
    SDL_Vertex t3[3] = {
        {{0, 0}, c, {0, 0}}, {{2 * w + 2, 0}, c, {0, 0}}, {{0, 2 * h + 2}, c, {0, 0}}};
    SDL_RenderGeometry(_renderer, nullptr, t3, 3, nullptr, 0);
  }
  SDL_SetRenderTarget(_renderer, target);
  SDL_RenderSetClipRect(_renderer, nullptr);
  t.key = _staticKey;
  t.color = rgba;
  t.valid = true;
  return t.texture;
}

bool SdlRenderDevice::BlendOverStaticLayer(const SDL_Rect& want, uint32_t rgba, OverMethod method,
                                           const int* tri) {
  // A chamber's backdrop is a translucent rectangle drawn right over the sky, every frame,
  // somewhere else on the screen: each pixel it covers is the sky's pixel blended with one
  // colour, which a picture of the whole sky blended once with it already holds.
  if (!_onStaticLayer || _clipped || !_staticValid) return false;
  SDL_Texture* tinted = TintedStaticLayer(rgba, method);
  if (!tinted) return false;
  SDL_Rect whole{0, 0, _width, _height}, rect;
  if (!SDL_IntersectRect(&want, &whole, &rect)) return true;
  // Where an earlier rectangle blended already, this one blends again as usual; elsewhere
  // the pixels still show the layer and take the kept blend. Every pixel goes one way.
  std::vector<SDL_Rect> fresh{rect}, again;
  for (const SDL_Rect& done : _blendedOver) {
    std::vector<SDL_Rect> next;
    for (const SDL_Rect& piece : fresh) {
      SDL_Rect both;
      if (!SDL_IntersectRect(&piece, &done, &both)) {
        next.push_back(piece);
        continue;
      }
      again.push_back(both);
      int x0 = piece.x, x1 = piece.x + piece.w, y0 = piece.y, y1 = piece.y + piece.h;
      int bx0 = both.x, bx1 = both.x + both.w, by0 = both.y, by1 = both.y + both.h;
      if (by0 > y0) next.push_back({x0, y0, piece.w, by0 - y0});
      if (by1 < y1) next.push_back({x0, by1, piece.w, y1 - by1});
      if (bx0 > x0) next.push_back({x0, by0, bx0 - x0, both.h});
      if (bx1 < x1) next.push_back({bx1, by0, x1 - bx1, both.h});
    }
    fresh.swap(next);
  }
  for (const SDL_Rect& piece : fresh) SDL_RenderCopy(_renderer, tinted, &piece, &piece);
  if (!again.empty()) {
    Uint8 r = rgba >> 24, g = (rgba >> 16) & 0xff, b = (rgba >> 8) & 0xff, a = rgba & 0xff;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    if (method == OverMethod::Rect) {
      SDL_SetRenderDrawColor(_renderer, r, g, b, a);
      SDL_RenderFillRects(_renderer, again.data(), static_cast<int>(again.size()));
    } else {
      // The quad's own triangles, held to the piece: SDL decides each pixel as before.
      for (const SDL_Rect& piece : again) {
        SDL_RenderSetClipRect(_renderer, &piece);
        SDL_RenderGeometry(_renderer, nullptr, _scratch.data(), static_cast<int>(_scratch.size()),
                           tri, 6);
      }
      SDL_RenderSetClipRect(_renderer, nullptr);
    }
  }
  _blendedOver.push_back(rect);
  ++_overCopies;
  return true;
}

SdlRenderDevice::TextImage* SdlRenderDevice::TextLine(const Font* font, int pixelSize, bool bold,
                                                      const std::string& line) {
  auto key = std::make_tuple(font, pixelSize, bold, line);
  auto it = _textCache.find(key);
  if (it != _textCache.end()) {
    it->second.lastUsed = _frame;
    return &it->second;
  }
  TextImage img;
  img.lastUsed = _frame;
  auto* ttf = static_cast<TTF_Font*>(font->Handle(pixelSize, bold));
  if (ttf) {
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surf(
        TTF_RenderUTF8_Blended(ttf, line.c_str(), SDL_Color{255, 255, 255, 255}));
    if (surf) {
      img.texture = SDL_CreateTextureFromSurface(_renderer, surf.get());
      img.width = surf->w;
      img.height = surf->h;
      if (img.texture) SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
      // The texture holds the surface's bytes as they are when both are in the same format;
      // on our own target they are kept for SoftwareBlit.
      Uint32 format = 0;
      if (_surface && img.texture && !SDL_MUSTLOCK(surf.get()) &&
          surf->format->format == SDL_PIXELFORMAT_ARGB8888 &&
          SDL_QueryTexture(img.texture, &format, nullptr, nullptr, nullptr) == 0 &&
          format == SDL_PIXELFORMAT_ARGB8888)
        img.pixels = surf.release();
    }
  }
  return &(_textCache[key] = img);
}

void SdlRenderDevice::DrawText(const DrawList::Command& c) {
  _onStaticLayer = false;
  if (!c.font || c.text.empty()) return;
  if (c.clipped && (c.clip.width <= 0 || c.clip.height <= 0)) return;
  float lineHeight = c.font->LineHeight(c.pixelSize, c.bold);
  float top = c.topLeft.y;
  size_t start = 0;
  SDL_Color col{ToByte(c.color.r), ToByte(c.color.g), ToByte(c.color.b), ToByte(c.color.a)};
  SetClip(c.clipped ? &c.clip : nullptr);
  while (start <= c.text.size()) {
    size_t end = c.text.find('\n', start);
    std::string line =
        c.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty()) {
      TextImage* img = TextLine(c.font, c.pixelSize, c.bold, line);
      if (img && img->texture) {
        float x0 = std::round(c.topLeft.x), y0 = std::round(static_cast<float>(_height) - top);
        float x1 = x0 + img->width, y1 = y0 + img->height;
        SDL_Vertex q[4] = {{{x0, y0}, col, {0, 0}},
                           {{x1, y0}, col, {1, 0}},
                           {{x1, y1}, col, {1, 1}},
                           {{x0, y1}, col, {0, 1}}};
        static const int QUAD[6] = {0, 1, 2, 0, 2, 3};
        if (_software) {
          // Glyph images are drawn at their own size: a plain copy is exact and much faster.
          SDL_FRect d{x0, y0, x1 - x0, y1 - y0};
          SoftwareBlit::Source source;
          if (img->pixels) {
            source.pixels = static_cast<const uint8_t*>(img->pixels->pixels);
            source.width = img->pixels->w;
            source.height = img->pixels->h;
            source.pitch = img->pixels->pitch;
            source.order = SoftwareBlit::Source::Order::Bgra;
          }
          if (!BlitOwn(source, nullptr, d, col.r, col.g, col.b, col.a)) {
            SDL_SetTextureColorMod(img->texture, col.r, col.g, col.b);
            SDL_SetTextureAlphaMod(img->texture, col.a);
            SDL_RenderCopyF(_renderer, img->texture, nullptr, &d);
          }
        } else {
          SDL_RenderGeometry(_renderer, img->texture, q, 4, QUAD, 6);
        }
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
    top -= lineHeight;
  }
  if (c.clipped) SDL_RenderSetClipRect(_renderer, nullptr);
}

bool SdlRenderDevice::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  width = _width;
  height = _height;
  rgba.resize(static_cast<size_t>(width) * height * 4);
  SDL_RenderSetClipRect(_renderer, nullptr);
  return SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) ==
         0;
}

void SdlRenderDevice::Finish() {
  uint8_t px[4];
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(_renderer, &one, SDL_PIXELFORMAT_RGBA32, px, 4);
}

void SdlRenderDevice::Present() {
  if (_config.offscreen) {
    SDL_RenderFlush(_renderer);
    return;
  }
  SDL_RenderPresent(_renderer);
  auto now = std::chrono::steady_clock::now();
  float dt = std::chrono::duration<float>(now - _lastPresent).count();
  _lastPresent = now;
  int fps = Application::targetFrameRate();
  float target = fps > 0 ? static_cast<float>(fps) : 60.0f;
  bool refreshMatches = _refreshHz <= 0 || std::fabs(_refreshHz - target) < 2.0f;
  if (_vsync && refreshMatches && _fastFrames < 30) {
    // Presents that return much sooner than a refresh mean vsync does not hold us back.
    if (_vsyncPaces && dt < 0.6f / target)
      ++_fastFrames;
    else if (_vsyncPaces)
      _fastFrames = std::max(0, _fastFrames - 1);
    _vsyncPaces = _fastFrames < 30;
  } else {
    _vsyncPaces = false;
  }
}

void SdlRenderDevice::SetFullscreen(bool fullscreen) {
  if (_config.offscreen || fullscreen == _fullscreen) return;
  if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    _fullscreen = fullscreen;
}

}  // namespace engine
