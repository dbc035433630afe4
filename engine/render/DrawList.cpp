/*
 * Collects a frame's triangles and text as commands and hands them back in drawing order. Adding
 * calls BeginUse, which empties the list on its first use in a new frame, then NewCommand, which
 * stamps order, sequence and the current clip. Nine-slices are built from quads, and quads from
 * triangles, so geometry is checked in AddTriangles alone. Sorted returns pointers into the list,
 * to be read before it changes.
 */
#include "engine/render/DrawList.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
bool g_drawing = true;
}  // namespace

DrawList& DrawList::Current() {
  static DrawList list;
  return list;
}

void DrawList::SetDrawing(bool on) {
  g_drawing = on;
  if (!on) Current().Clear();
}

bool DrawList::drawing() {
  return g_drawing;
}

void DrawList::BeginUse() {
  uint64_t frame = Time::frameCount();
  // Last frame's commands stay readable until something is added or a clip is pushed in the new
  // frame. Clips left open are dropped with them.
  if (frame != _frame) {
    if (!_commands.empty() || !_clips.empty()) Clear();
    _frame = frame;
  }
}

DrawList::Command& DrawList::NewCommand(int order, const Rect* extraClip) {
  Command& c = _commands.emplace_back();
  c.order = order;
  c.sequence = _sequence++;
  if (!_clips.empty()) {
    c.clipped = true;
    // The command keeps its own copy of the clip, so a later PopClip does not affect it.
    c.clip = _clips.back();
  }
  if (extraClip) {
    c.clip = c.clipped ? Rect::Intersection(c.clip, *extraClip) : *extraClip;
    c.clipped = true;
  }
  return c;
}

void DrawList::AddTriangles(const Vertex2D* vertices, size_t vertexCount, const int* indices,
                            size_t indexCount, const Texture* texture, int order) {
  if (!g_drawing) return;
  BeginUse();
  if (!vertices || !indices || vertexCount == 0 || indexCount < 3) return;
  // Drops an incomplete last triangle: 8 indices become 6.
  indexCount -= indexCount % 3;
  // One index out of range rejects the whole call, before a command or any vertex is stored.
  for (size_t i = 0; i < indexCount; ++i)
    if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertexCount) return;
  Command& c = NewCommand(order, nullptr);
  c.texture = texture;
  // The offsets must be read before the inserts below. The indices are stored unchanged, so they
  // count from firstVertex, not from the start of the shared buffer.
  c.firstVertex = _vertices.size();
  c.vertexCount = vertexCount;
  c.firstIndex = _indices.size();
  c.indexCount = indexCount;
  _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
  _indices.insert(_indices.end(), indices, indices + indexCount);
}

void DrawList::AddQuad(const Rect& r, Color color, const Texture* texture, int order, Rect uv) {
  // uv.y is the top row of the texture region, so the rect's top edge takes it.
  Vertex2D v[4] = {
      {{r.xMin(), r.yMax()}, color, {uv.xMin(), uv.yMin()}},
      {{r.xMax(), r.yMax()}, color, {uv.xMax(), uv.yMin()}},
      {{r.xMax(), r.yMin()}, color, {uv.xMax(), uv.yMax()}},
      {{r.xMin(), r.yMin()}, color, {uv.xMin(), uv.yMax()}},
  };
  static const int QUAD[6] = {0, 1, 2, 0, 2, 3};
  AddTriangles(v, 4, QUAD, 6, texture, order);
}

void DrawList::AddNineSlice(const Rect& r, Color color, const Texture* texture, float borderTexels,
                            float cornerPixels, int order) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) {
    AddQuad(r, color, texture, order);
    return;
  }
  // Corners shrink to fit: a rect 20 wide with 16-pixel corners gets at most 10, and the middle
  // column, now without width, is skipped below.
  float c = std::min({cornerPixels, r.width * 0.5f, r.height * 0.5f});
  // Borders become fractions of the texture: 8 texels of 64 give 0.125, so the columns split at
  // 0.125 and 0.875.
  float bu = borderTexels / static_cast<float>(texture->width());
  float bv = borderTexels / static_cast<float>(texture->height());
  float xs[4] = {r.xMin(), r.xMin() + c, r.xMax() - c, r.xMax()};
  float ys[4] = {r.yMax(), r.yMax() - c, r.yMin() + c, r.yMin()};  // top row first
  float us[4] = {0, bu, 1 - bu, 1};
  float vs[4] = {0, bv, 1 - bv, 1};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      // Rows run downwards while y points up, so ys[y + 1] is the piece's lower edge.
      Rect piece(xs[x], ys[y + 1], xs[x + 1] - xs[x], ys[y] - ys[y + 1]);
      if (piece.width <= 0 || piece.height <= 0) continue;
      AddQuad(piece, color, texture, order,
              Rect(us[x], vs[y], us[x + 1] - us[x], vs[y + 1] - vs[y]));
    }
}

void DrawList::AddText(const Font* font, int pixelSize, bool bold, const std::string& utf8,
                       Vector2 topLeft, Color color, int order, const Rect* clip) {
  if (!g_drawing) return;
  BeginUse();
  if (!font || utf8.empty() || pixelSize <= 0) return;
  Command& c = NewCommand(order, clip);
  c.font = font;
  c.pixelSize = pixelSize;
  c.bold = bold;
  c.text = utf8;
  c.topLeft = topLeft;
  c.color = color;
}

void DrawList::PushClip(const Rect& clip) {
  BeginUse();
  // A nested clip can only narrow the one around it.
  _clips.push_back(_clips.empty() ? clip : Rect::Intersection(_clips.back(), clip));
}

void DrawList::PopClip() {
  // The stack may already be empty, as a new frame or SetDrawing(false) clears it between push and
  // pop.
  if (!_clips.empty()) _clips.pop_back();
}

std::vector<const DrawList::Command*> DrawList::Sorted() const {
  std::vector<const Command*> out;
  out.reserve(_commands.size());
  for (const Command& c : _commands) out.push_back(&c);
  std::stable_sort(out.begin(), out.end(), [](const Command* a, const Command* b) {
    return a->order != b->order ? a->order < b->order : a->sequence < b->sequence;
  });
  return out;
}

// Leaves _frame alone, so adding again in the same frame does not clear a second time.
void DrawList::Clear() {
  _commands.clear();
  _vertices.clear();
  _indices.clear();
  _clips.clear();
  _sequence = 0;
}

}  // namespace engine
