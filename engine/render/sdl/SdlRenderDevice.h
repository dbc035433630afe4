#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/sdl/SdlSubsystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/sdl/SoftwareBlit.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Rect;
struct SDL_FRect;

namespace engine {

class Font;

/// SDL drawing into a window (resizable, high-DPI, vsync) or, headless, into an offscreen
/// target of a fixed size on SDL's offscreen video driver. The renderer follows
/// SDL_RENDER_DRIVER ("software" gives byte-identical pictures everywhere).
class SdlRenderDevice : public RenderDevice {
 public:
  struct Config {
    bool offscreen = false;
    int width = 1280, height = 720;  ///< window points, or target pixels when offscreen
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Quarterturn";
  };
  /// Null with `error` set when SDL cannot give a window (no display) or a renderer.
  static std::unique_ptr<SdlRenderDevice> Create(const Config& config, std::string& error);
  ~SdlRenderDevice() override;

  int width() const override { return _width; }
  int height() const override { return _height; }
  void BeginFrame() override;
  void Clear(Color c) override;
  void DrawTriangles(const Vertex2D* vertices, size_t vertexCount, const int* indices,
                     size_t indexCount, const Texture* texture, const Rect* clip) override;
  /// On the software renderer the layer is drawn once into a picture of its own and copied
  /// back as long as its key stays (a key must come twice in a row before it is kept).
  void DrawStaticLayer(uint64_t key, Color clear, const std::function<void()>& draw) override;
  void DrawText(const DrawList::Command& text) override;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  void Present() override;
  /// Waits until the GPU has drawn everything queued (benchmarks; a 1-pixel read).
  void Finish();
  bool pacesFrames() const override { return _vsyncPaces; }
  void SetFullscreen(bool fullscreen) override;
  bool fullscreen() const override { return _fullscreen; }
  std::string rendererName() const override { return _rendererName; }
  bool offscreen() const { return _config.offscreen; }
  /// SDL's window id (events name it), 0 offscreen.
  uint32_t windowId() const;
  /// Cached text images (for tests and the cache's own bounds).
  size_t textCacheSize() const { return _textCache.size(); }
  /// Cached stretched or tinted copies of textures (software renderer), and their pixels.
  size_t prescaledCount() const { return _prescaled.size(); }
  size_t prescaledPixels() const { return _prescaledPixels; }
  /// Times the kept static layer was drawn anew, and was put back as it was.
  uint64_t staticLayerDraws() const { return _staticDraws; }
  uint64_t staticLayerCopies() const { return _staticCopies; }
  /// Translucent rectangles drawn by copying from the static layer with their colour in it.
  uint64_t rectanglesOverStaticLayer() const { return _overCopies; }
  /// Whether solid triangles and translucent rectangles are filled by SoftwareFill, and blended
  /// texture copies made by SoftwareBlit (offscreen software target); off hands them all to
  /// SDL, to compare the two (tests, benchmarks).
  bool softwareFill() const { return _softwareFill; }
  void SetSoftwareFill(bool on);

 private:
  SdlRenderDevice(const Config& config);
  SDL_Texture* Upload(const Texture& t);
  struct TextImage;
  TextImage* TextLine(const Font* font, int pixelSize, bool bold, const std::string& line);
  void SetClip(const Rect* clip);
  void DrawSoftware(const Vertex2D* v, size_t vertexCount, const int* indices, size_t indexCount,
                    const Texture* texture, SDL_Texture* tex);
  struct PrescaledImage;
  /// A cached copy of `src` of `texture` stretched to w x h pixels with `tint` (RGBA bytes,
  /// 0xffffffff none) multiplied in; null when the cache cannot take it.
  PrescaledImage* Prescaled(const Texture& texture, SDL_Texture* tex, const SDL_Rect& src, int w,
                            int h, uint32_t tint);
  /// The stretched, tinted copy made by the device itself (a linear texture, `src` inside it);
  /// null when it cannot, and SDL's renderer makes it instead.
  SDL_Texture* StretchTinted(const Texture& texture, const SDL_Rect& src, int w, int h, uint8_t tr,
                             uint8_t tg, uint8_t tb, uint8_t ta);
  SDL_Texture* StretchThroughRenderer(SDL_Texture* tex, const SDL_Rect& src, int w, int h,
                                      uint8_t tr, uint8_t tg, uint8_t tb, uint8_t ta);
  void EvictPrescaled(size_t pixelsWanted);
  /// How SDL's software renderer blends a translucent solid rectangle: as a filled rectangle,
  /// or as the two triangles of a quad (another blend, through a temporary surface).
  enum class OverMethod { Rect = 0, Triangles = 1 };
  /// A translucent solid rectangle of pixels `rect` drawn where the static layer still shows:
  /// copied from a kept picture of the layer with that colour blended in by `method`. False
  /// when it must be drawn as usual. `tri` (Triangles) are the quad's six indices.
  bool BlendOverStaticLayer(const SDL_Rect& rect, uint32_t rgba, OverMethod method, const int* tri);
  /// The kept picture of the static layer with `rgba` blended in by `method`, or null.
  SDL_Texture* TintedStaticLayer(uint32_t rgba, OverMethod method);
  /// Converts the vertices of one DrawTriangles call for SDL (into _scratch).
  void ConvertVertices(const Vertex2D* v, size_t vertexCount);
  /// Whether every vertex the indices use has full alpha (of the converted vertices).
  bool Opaque(const int* indices, size_t indexCount) const;
  /// Draws triangles of the converted vertices (`texture` is `tex`'s, when textured).
  void DrawGeometry(SDL_Texture* tex, const int* indices, size_t indexCount,
                    const Texture* texture = nullptr);
  /// Textured triangles on the software target: the pixels SDL_RenderGeometry gives them,
  /// drawn by SoftwareFill where it can. False when SDL must take the whole call.
  bool DrawTexturedSoftware(SDL_Texture* tex, const Texture& texture, const int* indices,
                            size_t indexCount);
  /// Untextured triangles on the software target: the pixels SDL_RenderGeometry gives them,
  /// filled by SoftwareFill where it can.
  void DrawSolidSoftware(const int* indices, size_t indexCount, bool blend);
  void ReleaseTextCache();
  /// Copies `from` of a texture at its own size to `to`, blended and tinted, with SoftwareBlit
  /// where it applies; false when SDL must draw it.
  bool BlitOwn(const SoftwareBlit::Source& source, const SDL_Rect* from, const SDL_FRect& to,
               uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  /// Whether SDL draws into `_surface` one to one (no target texture, the whole surface as
  /// viewport, no scale), so that its pixels can be written straight.
  bool DrawsStraightIntoSurface() const;
  /// Whether the static layer can be kept and copied back as bytes of `_surface`.
  bool StaticPixelsApply() const;
  void KeepStaticPixels();
  bool CopyStaticPixels();

  Config _config;
  SdlSubsystem _video;
  SDL_Window* _window = nullptr;
  SDL_Renderer* _renderer = nullptr;
  SDL_Texture* _target = nullptr;
  /// The target of the software renderer offscreen (no window then), which SoftwareFill
  /// fills too; null otherwise.
  SDL_Surface* _surface = nullptr;
  bool _softwareFill = false;
  std::shared_ptr<bool> _alive;
  int _width = 0, _height = 0;
  bool _fullscreen = false;
  bool _vsync = false, _vsyncPaces = false;
  bool _software = false;
  std::vector<int> _pending;
  std::string _rendererName;
  std::vector<SDL_Vertex> _scratch;
  uint64_t _frame = 0;
  // Vsync that does not block (some virtual displays) falls back to sleeping.
  std::chrono::steady_clock::time_point _lastPresent;
  int _fastFrames = 0;
  float _refreshHz = 0;

  struct TextImage {
    SDL_Texture* texture = nullptr;
    /// The glyphs' pixels as the texture holds them (software target), for SoftwareBlit.
    SDL_Surface* pixels = nullptr;
    int width = 0, height = 0;
    uint64_t lastUsed = 0;
  };
  std::map<std::tuple<const Font*, int, bool, std::string>, TextImage> _textCache;
  struct PrescaledImage {
    SDL_Texture* texture = nullptr;
    uint64_t lastUsed = 0;
    size_t pixels = 0;
    bool opaque = false;  ///< every pixel has full alpha: drawn without blending
    /// The copy's bytes where the texture's own surface is ours to read (a streaming texture
    /// of the software renderer), for SoftwareBlit; null otherwise.
    SoftwareBlit::Source source;
  };
  using PrescaleKey = std::tuple<const Texture*, uint64_t, int, int, int, int, int, int>;
  std::map<std::tuple<PrescaleKey, uint32_t>, PrescaledImage> _prescaled;
  size_t _prescaledPixels = 0;
  SDL_Texture* _static = nullptr;
  int _staticWidth = 0, _staticHeight = 0;
  uint64_t _staticKey = 0, _seenStaticKey = 0;
  bool _staticValid = false;
  /// The static layer's bytes as they went into `_surface`, copied back by us while they hold.
  std::vector<uint8_t> _staticPixels;
  bool _staticPixelsValid = false;
  uint64_t _staticDraws = 0, _staticCopies = 0;
  /// Since the static layer went down this frame, nothing but BlendOverStaticLayer drew, and
  /// only over `_blendedOver`.
  bool _onStaticLayer = false;
  bool _clipped = false;
  std::vector<SDL_Rect> _blendedOver;
  /// The static layer with one colour blended over all of it, one per method, and the colour
  /// asked for last.
  struct Tinted {
    SDL_Texture* texture = nullptr;
    uint64_t key = 0;
    uint32_t color = 0, lastAsked = 0;
    bool valid = false;
  };
  Tinted _tinted[2];
  uint64_t _overCopies = 0;
  /// The tint each stretch was last asked for: a tint that changes from one draw to the next
  /// (fading particles) is not worth a copy and goes on the copy drawn instead.
  std::map<PrescaleKey, uint32_t> _lastTint;
};

}  // namespace engine
