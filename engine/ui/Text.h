#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// A label: UTF-8 text in a font, laid out in its rectangle with an alignment, wrapped at
/// word boundaries (or overflowing), with rich-text tags <b>...</b> and
/// <color=#RRGGBB[AA]>...</color> (or a colour name) when richText is on. Glyphs are placed in
/// whole screen pixels at fontSize x the canvas scale, so text stays sharp at any resolution.
/// Without a font it uses "fonts/DejaVuSans.ttf". Rotation of the element is not applied to
/// the glyphs.
class Text : public Graphic {
  QT_COMPONENT(Text, Graphic)

 public:
  /// Glyphs larger than this (pixels at the reference resolution) are refused in files.
  static constexpr int MAX_FONT_SIZE = 1000;

  enum class Anchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8
  };
  enum class FontStyle { Normal = 0, Bold = 1 };
  enum class HorizontalOverflow { Wrap = 0, Overflow = 1 };
  enum class VerticalOverflow { Truncate = 0, Overflow = 1 };

  static constexpr const char* DEFAULT_FONT = "fonts/DejaVuSans.ttf";

  /// A stretch of text with one look.
  struct Run {
    std::string text;
    bool hasColor = false;  ///< false: the graphic's colour
    Color color;
    bool bold = false;
  };
  /// Splits tagged text into runs; malformed or unknown tags stay as literal text.
  static std::vector<Run> ParseRichText(const std::string& s, bool bold);

  void Reflect(FieldVisitor& v) override;

  const std::string& text() const { return _text; }
  void SetText(std::string t) { _text = std::move(t); }
  /// The font in use (the default font when none is set), or null when none can be loaded.
  Font* font() const;
  void SetFont(std::shared_ptr<Font> f, std::string path = {});
  int fontSize() const { return _fontSize; }
  void SetFontSize(int size) { _fontSize = size; }
  FontStyle fontStyle() const { return _fontStyle; }
  void SetFontStyle(FontStyle s) { _fontStyle = s; }
  Anchor alignment() const { return _alignment; }
  void SetAlignment(Anchor a) { _alignment = a; }
  float lineSpacing() const { return _lineSpacing; }
  void SetLineSpacing(float s) { _lineSpacing = s; }
  bool richText() const { return _richText; }
  void SetRichText(bool on) { _richText = on; }
  HorizontalOverflow horizontalOverflow() const { return _horizontalOverflow; }
  void SetHorizontalOverflow(HorizontalOverflow o) { _horizontalOverflow = o; }
  VerticalOverflow verticalOverflow() const { return _verticalOverflow; }
  void SetVerticalOverflow(VerticalOverflow o) { _verticalOverflow = o; }

  /// One laid-out line: its runs, their widths and the line's width, in pixels.
  struct Line {
    std::vector<Run> runs;
    std::vector<float> widths;
    float width = 0;
  };
  /// The lines as drawn now (wrapping at the element's pixel width), after truncation.
  std::vector<Line> GetLines() const;
  /// Width of the unwrapped text and height of its lines, in canvas units.
  Vector2 GetPreferredSize() const;

  /// Caret shown after code point `index` while an input field edits this text (-1 hides it).
  void SetCaret(int index, Color color, float widthUnits);
  int caretIndex() const { return _caretIndex; }
  /// The code-point boundary of a single-line text nearest to a screen point.
  int CaretIndexAt(Vector2 screen) const;

  void Draw(int order) const override;

 private:
  struct Metrics {
    Font* font = nullptr;
    int pixelSize = 0;
    bool bold = false;
    Rect box;  ///< pixels
    float lineHeight = 0;
  };
  bool ComputeMetrics(Metrics& m) const;
  std::vector<Line> LayoutLines(const Metrics& m, const std::string& text, bool rich,
                                float wrapWidth) const;
  /// Left edge of the first line in pixels, after the editing scroll.
  float EditLineLeft(const Metrics& m, const Line& line) const;

  std::string _text;
  AssetRef<Font> _font;
  int _fontSize = 14;
  FontStyle _fontStyle = FontStyle::Normal;
  Anchor _alignment = Anchor::UpperLeft;
  float _lineSpacing = 1.0f;
  bool _richText = true;
  HorizontalOverflow _horizontalOverflow = HorizontalOverflow::Wrap;
  VerticalOverflow _verticalOverflow = VerticalOverflow::Truncate;

  int _caretIndex = -1;
  Color _caretColor{0.2f, 0.2f, 0.2f, 1};
  float _caretWidth = 1.0f;
  mutable float _editScrollPx = 0.0f;
  mutable AssetRef<Font> _defaultFont;

  // The last layout, reused while its inputs stay the same.
  struct LayoutKey {
    std::string text;
    const Font* font = nullptr;
    int pixelSize = 0;
    bool bold = false, rich = false;
    float wrapWidth = 0;
    bool operator==(const LayoutKey&) const = default;
  };
  mutable LayoutKey _cacheKey;
  mutable std::vector<Line> _cacheLines;

  // The draw list entries of the last Draw (not while editing), kept while the text, its look
  // and its placement stay the same.
  struct Piece {
    std::string text;
    Vector2 topLeft;
    Color color;
    bool bold = false;
  };
  struct DrawKey {
    RectTransform::Affine world;
    Rect rect;
    Color base, tint;
    LayoutKey layout;
    int fontSize = 0;
    Anchor alignment = Anchor::UpperLeft;
    float lineSpacing = 0;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
    bool operator==(const DrawKey& o) const;
  };
  mutable DrawKey _drawKey;
  mutable bool _drawBuilt = false;
  mutable std::vector<Piece> _pieces;
  mutable int _piecesPixelSize = 0;
};

}  // namespace engine

QT_ENUM_NAMES(engine::Text::Anchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
              "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
QT_ENUM_NAMES(engine::Text::FontStyle, "Normal", "Bold")
QT_ENUM_NAMES(engine::Text::HorizontalOverflow, "Wrap", "Overflow")
QT_ENUM_NAMES(engine::Text::VerticalOverflow, "Truncate", "Overflow")
