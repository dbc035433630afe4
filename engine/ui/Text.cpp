/*
 * Lays out a string as lines of styled runs and hands them to the draw list, in screen pixels with
 * y pointing up. ComputeMetrics comes first, giving the font, pixel size and box; LayoutLines then
 * parses tags and wraps, and Draw places the runs. Two caches save work: the last layout, and the
 * last set of drawn pieces, each guarded by a key of its inputs. A caret index of 0 or more means
 * the text is being edited, which turns off tags, wrapping, truncation and the piece cache, and
 * scrolls a long line to keep the caret in view.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/AssetDatabase.h"
#include "engine/core/HexColor.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Utf8.h"

namespace engine {

QT_DEFINE_COMPONENT(Text)

namespace {

// A width no real line reaches, so unwrapped text can run through the same layout code.
constexpr float NO_WRAP = 1e30f;

bool ParseColorValue(std::string v, Color& out) {
  // Matching quotes are optional, so "red" and red both work; the length test keeps a lone quote
  // from counting as a pair.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') return HexColor::Parse(v, out);
  struct Named {
    const char* name;
    Color color;
  };
  static const Named NAMES[] = {
      {"black", {0, 0, 0, 1}},         {"white", {1, 1, 1, 1}},
      {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
      {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 1, 0, 1}},        {"cyan", {0, 1, 1, 1}},
      {"magenta", {1, 0, 1, 1}},       {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
      {"purple", {0.5f, 0, 0.5f, 1}},  {"brown", {0.65f, 0.16f, 0.16f, 1}},
  };
  for (const Named& n : NAMES)
    if (v == n.name) {
      out = n.color;
      return true;
    }
  return false;
}

bool SameLook(const Text::Run& a, const Text::Run& b) {
  // Colours are compared only when set, since a run without one takes the label's colour whatever
  // its field holds.
  return a.bold == b.bold && a.hasColor == b.hasColor && (!a.hasColor || a.color == b.color);
}

// Joins a piece to the previous run when they look alike, so words and spaces of one style end up
// as a single run and a single draw call. The text held in look is ignored.
void Append(std::vector<Text::Run>& runs, const Text::Run& look, const std::string& piece) {
  if (piece.empty()) return;
  if (!runs.empty() && SameLook(runs.back(), look)) {
    runs.back().text += piece;
    return;
  }
  Text::Run r = look;
  r.text = piece;
  runs.push_back(std::move(r));
}

}  // namespace

// Splits the text wherever a tag changes the look: "a<b>c</b>" gives a plain run "a" and a bold
// run "c". Colours nest on a stack, so closing one restores the colour around it. Unknown tags,
// and closing tags with nothing open, stay in the text as written; a tag left open lasts to the
// end.
std::vector<Text::Run> Text::ParseRichText(const std::string& s, bool bold) {
  std::vector<Run> out;
  std::vector<Color> colors;
  int boldDepth = 0;
  std::string pending;
  auto look = [&] {
    Run r;
    r.bold = bold || boldDepth > 0;
    r.hasColor = !colors.empty();
    if (r.hasColor) r.color = colors.back();
    return r;
  };
  // Must run before the depth or the colour stack changes, because look reads their current state
  // and the pending text belongs to the old one.
  auto flush = [&] {
    Append(out, look(), pending);
    pending.clear();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '<') {
      size_t end = s.find('>', i + 1);
      if (end != std::string::npos) {
        std::string tag = s.substr(i + 1, end - i - 1);
        Color c;
        bool handled = true;
        if (tag == "b") {
          flush();
          ++boldDepth;
        } else if (tag == "/b" && boldDepth > 0) {
          flush();
          --boldDepth;
        } else if (tag.starts_with("color=") && ParseColorValue(tag.substr(6), c)) {
          flush();
          colors.push_back(c);
        } else if (tag == "/color" && !colors.empty()) {
          flush();
          colors.pop_back();
        } else {
          handled = false;
        }
        if (handled) {
          // Lands on the closing bracket, which the loop's own increment then skips.
          i = end;
          continue;
        }
      }
    }
    // An unhandled "<" is kept as one plain character and the scan goes on right after it, so
    // "<<b>" shows a "<" and still turns bold on.
    pending += s[i];
  }
  flush();
  return out;
}

void Text::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("text", _text);
  QT_FIELD_AS("font", _font);
  QT_FIELD_AS_RANGE("fontSize", _fontSize, 1, MAX_FONT_SIZE);
  QT_FIELD_AS("fontStyle", _fontStyle);
  QT_FIELD_AS("alignment", _alignment);
  QT_FIELD_AS("lineSpacing", _lineSpacing);
  QT_FIELD_AS("richText", _richText);
  QT_FIELD_AS("horizontalOverflow", _horizontalOverflow);
  QT_FIELD_AS("verticalOverflow", _verticalOverflow);
}

Font* Text::font() const {
  if (_font) return _font.get();
  if (_defaultFont) return _defaultFont.get();
  // A missing default font is retried once per frame at most, not once per label.
  static uint64_t failedFrame = ~0ull;
  if (failedFrame == Time::frameCount()) return nullptr;
  try {
    _defaultFont = AssetRef<Font>(AssetDatabase::Load<Font>(DEFAULT_FONT), DEFAULT_FONT);
  } catch (const AssetError& e) {
    // The starting value means no load has failed yet, so the warning appears once; it has to be
    // tested before the next line overwrites it.
    if (failedFrame == ~0ull) Log::Warning("ui", std::string("no default font: ") + e.what());
    failedFrame = Time::frameCount();
    return nullptr;
  }
  return _defaultFont.get();
}

void Text::SetFont(std::shared_ptr<Font> f, std::string path) {
  _font = AssetRef<Font>(std::move(f), std::move(path));
}

// Fills in what layout and drawing need in pixels. On false the metrics are incomplete and must
// not be used.
bool Text::ComputeMetrics(Metrics& m) const {
  const RectTransform* rt = rectTransform();
  m.font = font();
  if (!rt || !m.font) return false;
  const RectTransform::Affine& w = rt->cachedWorld();
  float scale = w.ScaleX();
  // Rejects zero, negative and NaN scales; GetPreferredSize later divides by this scale.
  if (!(scale > 0.0f)) return false;
  // Glyphs are sized for the screen: font size 20 at scale 1.5 gives 30 pixels, and never less
  // than 1.
  m.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(_fontSize) * scale)));
  m.bold = _fontStyle == FontStyle::Bold;
  const Rect& r = rt->cachedRect();
  Vector2 a = w.Apply(r.min()), b = w.Apply(r.max());
  m.box =
      Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  m.lineHeight = m.font->LineHeight(m.pixelSize, m.bold) * _lineSpacing;
  return true;
}

// Greedy wrapping: words go on the current line until one does not fit. Only the latest result is
// cached, so calls that alternate between wrap widths lay the text out each time. Anything new
// that affects the layout must also go into the key.
std::vector<Text::Line> Text::LayoutLines(const Metrics& m, const std::string& text, bool rich,
                                          float wrapWidth) const {
  LayoutKey key{text, m.font, m.pixelSize, m.bold, rich, wrapWidth};
  if (key == _cacheKey) return _cacheLines;

  std::vector<Run> runs;
  if (rich) {
    runs = ParseRichText(text, m.bold);
  } else {
    Run r;
    r.text = text;
    r.bold = m.bold;
    runs.push_back(std::move(r));
  }
  auto measure = [&](const std::string& t, bool b) {
    return t.empty() ? 0.0f : m.font->Measure(t, m.pixelSize, b).x;
  };

  // There is always a current line to append to; finish opens the next one, and the spare left at
  // the end is popped. Empty text therefore gives one empty line.
  std::vector<Line> lines(1);
  float lineWidth = 0;
  bool wrapped = false;  // the current line began at a wrap, so leading spaces are dropped
  auto finish = [&](bool byWrap) {
    Line& l = lines.back();
    if (byWrap) {
      // Spaces at a wrap point belong to neither line.
      while (!l.runs.empty()) {
        std::string& t = l.runs.back().text;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (!t.empty()) break;
        l.runs.pop_back();
      }
    }
    // Measured again from the final runs, since merging and trimming changed their text. Widths
    // stay parallel to runs, which Draw relies on.
    l.widths.clear();
    l.width = 0;
    for (const Run& r : l.runs) {
      float w = measure(r.text, r.bold);
      l.widths.push_back(w);
      l.width += w;
    }
    // This may reallocate the vector, so the reference l must not be used from here on.
    lines.emplace_back();
    lineWidth = 0;
    wrapped = byWrap;
  };

  for (const Run& run : runs) {
    const std::string& t = run.text;
    size_t i = 0;
    while (i < t.size()) {
      if (t[i] == '\n') {
        finish(false);
        ++i;
        continue;
      }
      size_t j = i;
      // Each token is a stretch of spaces or a stretch of anything else, up to a newline or the
      // end of the run.
      bool space = t[i] == ' ';
      while (j < t.size() && t[j] != '\n' && (t[j] == ' ') == space) ++j;
      std::string token = t.substr(i, j - i);
      i = j;
      if (space) {
        // Only spaces after a wrap are dropped; those after a real newline stay as indentation.
        if (wrapped && lines.back().runs.empty()) continue;
        Append(lines.back().runs, run, token);
        lineWidth += measure(token, run.bold);
        continue;
      }
      float w = measure(token, run.bold);
      // With a wrap width of 100, a word of 50 after 60 moves to the next line. An empty line is
      // never wrapped, which would only leave a blank line above the word.
      if (lineWidth > 0 && lineWidth + w > wrapWidth) finish(true);
      // A word longer than the whole line is split between code points.
      while (w > wrapWidth && Utf8::Length(token) > 1) {
        // Starting at 1 makes every cut take at least one code point, so the loop ends even in a
        // box narrower than a glyph. With glyphs 10 wide and a wrap width of 25, "abcde" becomes
        // "ab", "cd" and "e".
        size_t n = Utf8::Length(token), fit = 1;
        for (size_t k = 2; k < n; ++k) {
          if (lineWidth + measure(Utf8::Prefix(token, k), run.bold) > wrapWidth) break;
          fit = k;
        }
        Append(lines.back().runs, run, Utf8::Prefix(token, fit));
        token = token.substr(Utf8::ByteOffset(token, fit));
        finish(true);
        w = measure(token, run.bold);
      }
      Append(lines.back().runs, run, token);
      lineWidth += w;
    }
  }
  finish(false);
  lines.pop_back();
  _cacheKey = std::move(key);
  _cacheLines = lines;
  return lines;
}

std::vector<Text::Line> Text::GetLines() const {
  Metrics m;
  if (!ComputeMetrics(m)) return {};
  // Caret positions count code points of the raw text, so tags must stay visible and the text
  // unwrapped while editing.
  bool editing = _caretIndex >= 0;
  float wrap = _horizontalOverflow == HorizontalOverflow::Wrap && !editing ? m.box.width : NO_WRAP;
  std::vector<Line> lines = LayoutLines(m, _text, _richText && !editing, wrap);
  if (_verticalOverflow == VerticalOverflow::Truncate && m.lineHeight > 0 && !editing) {
    // Whole lines that fit (with a pixel of slack); the first line always shows.
    auto fit = static_cast<size_t>(std::floor((m.box.height + 1.0f) / m.lineHeight));
    // With lines of 20, a box of 59 gives 60 / 20 = 3 lines.
    lines.resize(std::min(lines.size(), std::max<size_t>(fit, 1)));
  }
  return lines;
}

Vector2 Text::GetPreferredSize() const {
  Metrics m;
  if (!ComputeMetrics(m)) return {};
  // Laid out without wrapping, so the result does not depend on the current box; only newlines add
  // lines.
  std::vector<Line> lines = LayoutLines(m, _text, _richText, NO_WRAP);
  float w = 0;
  for (const Line& l : lines) w = std::max(w, l.width);
  float scale = rectTransform()->cachedWorld().ScaleX();
  // Back from screen pixels to the label's own units.
  return {w / scale, static_cast<float>(lines.size()) * m.lineHeight / scale};
}

void Text::SetCaret(int index, Color color, float widthUnits) {
  _caretIndex = index;
  _caretColor = color;
  _caretWidth = widthUnits;
  // A negative index ends editing, and the next edit starts unscrolled.
  if (index < 0) _editScrollPx = 0;
}

// Returns the left edge of the edited line. The scroll is kept between calls, so the view moves
// only when the caret would leave the box.
float Text::EditLineLeft(const Metrics& m, const Line& line) const {
  int h = static_cast<int>(_alignment) % 3;
  if (line.width <= m.box.width) {
    _editScrollPx = 0;
    if (h == 0) return m.box.xMin();
    if (h == 1) return m.box.center().x - line.width * 0.5f;
    return m.box.xMax() - line.width;
  }
  // Longer than the box: scroll just enough to keep the caret inside.
  float caretX = m.font
                     ->Measure(Utf8::Prefix(_text, static_cast<size_t>(std::max(0, _caretIndex))),
                               m.pixelSize, m.bold)
                     .x;
  // In a box of 100, a caret at 150 scrolls to 50; moving it back to 30 then scrolls to 30.
  if (caretX - _editScrollPx > m.box.width) _editScrollPx = caretX - m.box.width;
  if (caretX - _editScrollPx < 0) _editScrollPx = caretX;
  // The line is wider than the box here, so the upper bound is above zero as std::clamp requires.
  _editScrollPx = std::clamp(_editScrollPx, 0.0f, line.width - m.box.width);
  return m.box.xMin() - _editScrollPx;
}

// Finds the code point boundary nearest to the point by measuring every prefix. With boundaries at
// 0, 10 and 20, a point at 14 gives index 1; a tie goes to the lower index. Without usable metrics
// it returns the end of the text.
int Text::CaretIndexAt(Vector2 screen) const {
  Metrics m;
  size_t n = Utf8::Length(_text);
  if (!ComputeMetrics(m)) return static_cast<int>(n);
  std::vector<Line> lines = LayoutLines(m, _text, false, NO_WRAP);
  float left = lines.empty() ? m.box.xMin() : EditLineLeft(m, lines[0]);
  float x = screen.x - left;
  size_t best = 0;
  float bestDist = std::fabs(x);
  for (size_t k = 1; k <= n; ++k) {
    float d = std::fabs(m.font->Measure(Utf8::Prefix(_text, k), m.pixelSize, m.bold).x - x);
    if (d < bestDist) {
      bestDist = d;
      best = k;
    }
  }
  return static_cast<int>(best);
}

// Covers what the cached pieces were built from. A new setting that changes the drawn result has
// to be compared here, or the label keeps showing its old look.
bool Text::DrawKey::operator==(const DrawKey& o) const {
  return world.x == o.world.x && world.y == o.world.y && world.z == o.world.z &&
         world.t == o.world.t && rect == o.rect && base == o.base && tint == o.tint &&
         layout == o.layout && fontSize == o.fontSize && alignment == o.alignment &&
         lineSpacing == o.lineSpacing && verticalOverflow == o.verticalOverflow;
}

void Text::Draw(int order) const {
  Color base = drawColor();
  if (base.a <= 0.0f) return;
  Metrics m;
  if (!ComputeMetrics(m)) return;
  bool editing = _caretIndex >= 0;
  Color tint = currentTint();
  DrawList& list = DrawList::Current();
  const RectTransform* rt = rectTransform();
  // Must match the choice in GetLines, or the key would describe a different layout from the one
  // drawn.
  float wrap = _horizontalOverflow == HorizontalOverflow::Wrap && !editing ? m.box.width : NO_WRAP;
  DrawKey key{rt->cachedWorld(),
              rt->cachedRect(),
              base,
              tint,
              {_text, m.font, m.pixelSize, m.bold, _richText && !editing, wrap},
              _fontSize,
              _alignment,
              _lineSpacing,
              _verticalOverflow};
  // A label that did not change since the last frame hands the same pieces to the list.
  if (!editing && _drawBuilt && key == _drawKey) {
    for (const Piece& p : _pieces)
      list.AddText(m.font, _piecesPixelSize, p.bold, p.text, p.topLeft, p.color, order, nullptr);
    return;
  }
  _drawBuilt = false;
  _pieces.clear();
  std::vector<Line> lines = GetLines();
  float blockHeight = static_cast<float>(lines.size()) * m.lineHeight;
  // Alignment counts row by row from the top left: 4 is row 1, column 1, the middle centre.
  int v = static_cast<int>(_alignment) / 3, h = static_cast<int>(_alignment) % 3;
  // In a box from 0 to 100, two lines of 20 centred vertically start at 50 + 20 = 70, and the
  // second hangs from 50.
  float top = v == 0   ? m.box.yMax()
              : v == 1 ? m.box.center().y + blockHeight * 0.5f
                       : m.box.yMin() + blockHeight;
  const Rect* clip = editing ? &m.box : nullptr;
  float editLeft = m.box.xMin();
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    float x = h == 0   ? m.box.xMin()
              : h == 1 ? m.box.center().x - line.width * 0.5f
                       : m.box.xMax() - line.width;
    // Set even when the line has no runs, so the caret has a place in an empty field.
    if (editing && i == 0) x = editLeft = EditLineLeft(m, line);
    float y = std::round(top - static_cast<float>(i) * m.lineHeight);
    for (size_t k = 0; k < line.runs.size(); ++k) {
      const Run& r = line.runs[k];
      // A tag's colour replaces the label's own but still takes the tint, and its alpha is scaled
      // by the label's so both fade together.
      Color c = r.hasColor ? Color{r.color.r * tint.r, r.color.g * tint.g, r.color.b * tint.b,
                                   r.color.a * base.a}
                           : base;
      // Only the drawn position is rounded to whole pixels; x keeps its fraction so rounding
      // errors do not add up over the runs.
      Vector2 at{std::round(x), y};
      list.AddText(m.font, m.pixelSize, r.bold, r.text, at, c, order, clip);
      if (!editing) _pieces.push_back({r.text, at, c, r.bold});
      x += line.widths[k];
    }
  }
  if (!editing) {
    _drawKey = std::move(key);
    _piecesPixelSize = m.pixelSize;
    _drawBuilt = true;
  }
  if (editing && _caretColor.a > 0.0f) {
    size_t idx = static_cast<size_t>(_caretIndex);
    float caretX = editLeft + m.font->Measure(Utf8::Prefix(_text, idx), m.pixelSize, m.bold).x;
    float scale = rectTransform()->cachedWorld().ScaleX();
    // At least one pixel, so a thin caret does not vanish at small scales.
    float w = std::max(1.0f, std::round(_caretWidth * scale));
    float lh = m.font->LineHeight(m.pixelSize, m.bold);
    float y = std::round(top);
    Rect caret(std::round(caretX), y - lh, w, lh);
    list.AddQuad(caret, _caretColor * tint, nullptr, order);
  }
}

}  // namespace engine
