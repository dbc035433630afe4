#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Rect.h"

namespace engine {

class Texture;
class Font;

/// One corner of a screen-space triangle.
struct Vertex2D {
  Vector2 position;  ///< pixels of the drawable, origin BOTTOM-left, y up
  Color color;       ///< multiplies the texture (or is the colour when there is none)
  Vector2 uv;        ///< 0..1, (0,0) the texture's TOP-left
};

/// The per-frame list of screen-space drawing done after every world renderer (the UI, the
/// debug overlay). Fill it during the frame (OnGUI is the usual place, or any step before the
/// GUI pass ends); the drawing backend draws it once per frame in its AfterGUI step, lower
/// `order` first and, within one order, in the order of the calls, then empties it. A list
/// left over from an earlier frame is emptied by the first call of a new frame, so a run
/// without a drawing backend never grows it. Pointers given to it must live until the frame's
/// drawing (assets and textures held by their owners do).
class DrawList {
 public:
  /// The list of the running frame.
  static DrawList& Current();
  /// Off while nothing is drawn (--no-render): every Add call is dropped at once, and callers
  /// may skip building what they would add. On by default.
  static void SetDrawing(bool on);
  static bool drawing();

  /// Triangles given by `indices` into `vertices` (three per triangle). `texture` null draws
  /// solid colours. Bad indices are a programmer error: the call is dropped.
  void AddTriangles(const Vertex2D* vertices, size_t vertexCount, const int* indices,
                    size_t indexCount, const Texture* texture, int order);
  /// An axis-aligned quad (convenience for AddTriangles); `uv` spans the texture's
  /// top-left (0,0) to bottom-right (1,1) when not given.
  void AddQuad(const Rect& rect, Color color, const Texture* texture, int order,
               Rect uv = Rect(0, 0, 1, 1));
  /// A nine-sliced quad: the texture's corners (`borderTexels` texels in from each edge) keep
  /// `cornerPixels` on screen while its middle stretches (a rounded panel drawn by code).
  void AddNineSlice(const Rect& rect, Color color, const Texture* texture, float borderTexels,
                    float cornerPixels, int order);
  /// One line (or several split at '\n', LineHeight apart) of UTF-8 text. `topLeft` is the
  /// TOP-left corner of the first line's box in pixels (origin bottom-left): glyphs hang
  /// below it, the first baseline is Font::Ascent pixels lower. `clip` (pixels) limits it
  /// further than the clip stack when given.
  void AddText(const Font* font, int pixelSize, bool bold, const std::string& utf8, Vector2 topLeft,
               Color color, int order, const Rect* clip = nullptr);

  /// Clip rectangles (pixels, origin bottom-left) for everything added until the matching
  /// PopClip; nested clips intersect.
  void PushClip(const Rect& clip);
  void PopClip();
  bool hasClip() const { return !_clips.empty(); }
  Rect currentClip() const { return _clips.empty() ? Rect() : _clips.back(); }

  // ---- Read by the drawing backends. ----
  struct Command {
    int order = 0;
    uint32_t sequence = 0;  ///< call order, breaks ties within one order
    bool clipped = false;
    Rect clip;
    const Texture* texture = nullptr;
    size_t firstVertex = 0, vertexCount = 0;
    size_t firstIndex = 0, indexCount = 0;  ///< indices relative to firstVertex
    // Text (when font != null the geometry fields are unused).
    const Font* font = nullptr;
    int pixelSize = 0;
    bool bold = false;
    std::string text;
    Vector2 topLeft;
    Color color;
  };
  const std::vector<Command>& commands() const { return _commands; }
  const std::vector<Vertex2D>& vertices() const { return _vertices; }
  const std::vector<int>& indices() const { return _indices; }
  /// The commands sorted by (order, sequence).
  std::vector<const Command*> Sorted() const;
  bool empty() const { return _commands.empty(); }
  /// Drops everything, clips included.
  void Clear();

 private:
  void BeginUse();
  Command& NewCommand(int order, const Rect* extraClip);
  std::vector<Command> _commands;
  std::vector<Vertex2D> _vertices;
  std::vector<int> _indices;
  std::vector<Rect> _clips;
  uint32_t _sequence = 0;
  uint64_t _frame = ~0ull;
};

}  // namespace engine
