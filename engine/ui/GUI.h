#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Rect.h"

namespace engine {

class Font;

/// How immediate-mode text looks: a font (the default face when unset), a pixel size, a
/// colour, where in its rectangle it sits, and whether it reads tags.
struct GUIStyle {
  enum class Anchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
  };
  std::shared_ptr<Font> font;
  int fontSize = 12;
  Color textColor{1, 1, 1, 1};
  Anchor alignment = Anchor::UpperLeft;
  /// Reads <b>...</b>, <color=#RRGGBB[AA]> or <color='#RRGGBBAA'>...</color> and
  /// <size=N>...</size>; with it off the text is drawn as written.
  bool richText = false;
  bool bold = false;
  /// A dark copy one pixel down and right under the text, so it reads over any picture.
  bool shadow = false;
};

/// Immediate-mode drawing for overlays drawn in the GUI pass (OnGUI): labels, filled
/// rectangles, lines and buttons, in GUI pixels with the origin at the TOP-left and y down,
/// the way screen layouts are usually written. Everything goes into the frame's draw list at
/// the given order, above the canvases' orders.
class GUI {
 public:
  /// One stretch of rich text with one look.
  struct Run {
    std::string text;
    Color color;
    bool bold = false;
    int size = 0;  ///< 0: the style's size
  };
  /// Splits tagged text into lines of runs; unknown or malformed tags stay as literal text.
  static std::vector<std::vector<Run>> ParseRich(const std::string& text, const GUIStyle& style);

  /// `sizeScale` multiplies every font size (the style's and the <size> tags').
  static void Label(const Rect& guiRect, const std::string& text, const GUIStyle& style, int order,
                    float sizeScale = 1.0f);
  static void FillRect(const Rect& guiRect, Color color, int order);
  /// A line `widthPx` wide between two GUI points.
  static void Line(Vector2 from, Vector2 to, float widthPx, Color color, int order);
  /// Draws a button; true in the frame it was clicked (mouse or touch pressed inside it).
  static bool Button(const Rect& guiRect, const std::string& text, const GUIStyle& style,
                     Color background, int order);

  /// The default face, loaded once.
  static std::shared_ptr<Font> DefaultFont();
};

}  // namespace engine
