/*
 * Draws immediate-mode text, rectangles, lines and buttons by converting top-left GUI coordinates
 * to bottom-left screen ones and adding to the current DrawList. Rich text is first cut at size
 * tags, then parsed into runs and split into lines, which Label measures before placing them.
 * Nothing is kept between calls except the default font.
 */
#include "engine/ui/GUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

float ScreenY(float guiY) {
  return static_cast<float>(Screen::height()) - guiY;
}

/// A GUI rectangle (top-left origin) as a screen rectangle (bottom-left origin).
Rect ToScreen(const Rect& r) {
  // The GUI bottom edge becomes the screen rectangle's y: on a 1080 px high screen, y 20 with
  // height 30 gives 1080 - 50 = 1030.
  return Rect(r.x, ScreenY(r.y + r.height), r.width, r.height);
}

/// Splits `text` at its <size=N>...</size> tags: (text, size) pieces, size 0 outside them.
std::vector<std::pair<std::string, int>> SizeSegments(const std::string& text) {
  // Sizes do not nest: a new opening tag replaces the current size and a closing tag returns to 0.
  // "a<size=20>b</size>c" gives (a, 0), (b, 20), (c, 0).
  std::vector<std::pair<std::string, int>> out;
  size_t i = 0;
  int size = 0;
  std::string current;
  while (i < text.size()) {
    if (text.compare(i, 6, "<size=") == 0) {
      size_t close = text.find('>', i);
      std::string number = close == std::string::npos ? "" : text.substr(i + 6, close - i - 6);
      // At most three digits, so std::stoi below can neither throw nor overflow; anything else
      // falls through and is copied as literal text.
      bool digits =
          !number.empty() && number.size() < 4 &&
          std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (digits) {
        out.emplace_back(current, size);
        current.clear();
        size = std::stoi(number);
        i = close + 1;
        continue;
      }
    }
    if (text.compare(i, 7, "</size>") == 0 && size != 0) {
      out.emplace_back(current, size);
      current.clear();
      size = 0;
      i += 7;
      continue;
    }
    current += text[i++];
  }
  out.emplace_back(current, size);
  return out;
}

}  // namespace

std::shared_ptr<Font> GUI::DefaultFont() {
  static std::shared_ptr<Font> font;
  // Remembers a failed attempt, so a missing font is logged once instead of being loaded again on
  // every label.
  static bool tried = false;
  if (!font && !tried) {
    tried = true;
    try {
      font = AssetDatabase::Load<Font>(Text::DEFAULT_FONT);
    } catch (const AssetError& e) {
      Log::Warning("ui", std::string("no font for the overlay: ") + e.what());
    }
  }
  return font;
}

std::vector<std::vector<GUI::Run>> GUI::ParseRich(const std::string& text, const GUIStyle& style) {
  std::vector<std::vector<Run>> lines(1);
  // Appends a piece to the last line and opens a new line at each newline. Pieces without a
  // newline continue the same line, and "a\n\nb" leaves an empty line between the two.
  auto add = [&](const std::string& piece, Color color, bool bold, int size) {
    size_t start = 0;
    while (true) {
      size_t nl = piece.find('\n', start);
      std::string part =
          piece.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (!part.empty()) lines.back().push_back({part, color, bold, size});
      if (nl == std::string::npos) break;
      lines.emplace_back();
      start = nl + 1;
    }
  };
  if (!style.richText) {
    add(text, style.textColor, style.bold, 0);
    return lines;
  }
  for (const auto& [segment, size] : SizeSegments(text))
    for (const Text::Run& r : Text::ParseRichText(segment, style.bold))
      add(r.text, r.hasColor ? r.color : style.textColor, r.bold, size);
  return lines;
}

// Works in two passes, because alignment needs each line's width and the height of the whole block
// before the first run can be placed.
void GUI::Label(const Rect& r, const std::string& text, const GUIStyle& style, int order,
                float sizeScale) {
  std::shared_ptr<Font> font = style.font ? style.font : DefaultFont();
  if (!font || text.empty()) return;
  auto lines = ParseRich(text, style);
  auto pixels = [&](int size) {
    // Rounds to whole pixels and stays at 1 or more, so a small scale cannot ask the font for size
    // 0; 12 at scale 1.5 gives 18.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * sizeScale)));
  };
  struct Measured {
    float width = 0, height = 0;
  };
  std::vector<Measured> sizes;
  float total = 0;
  for (const auto& line : lines) {
    Measured m;
    // Starting from the style's own line height gives empty lines their space and keeps lines of
    // smaller runs from shrinking.
    m.height = font->LineHeight(pixels(style.fontSize), style.bold);
    for (const Run& run : line) {
      int px = pixels(run.size > 0 ? run.size : style.fontSize);
      m.width += font->Measure(run.text, px, run.bold).x;
      m.height = std::max(m.height, font->LineHeight(px, run.bold));
    }
    sizes.push_back(m);
    total += m.height;
  }
  using A = GUIStyle::Anchor;
  const A a = style.alignment;
  // Text taller than the rectangle is not clipped: 30 px centred in 20 px starts 5 px above it.
  float y = r.y;  // GUI y of the first line's top
  if (a == A::MiddleLeft || a == A::MiddleCenter || a == A::MiddleRight)
    y = r.y + (r.height - total) * 0.5f;
  else if (a == A::LowerLeft || a == A::LowerCenter || a == A::LowerRight)
    y = r.y + r.height - total;
  DrawList& list = DrawList::Current();
  for (size_t i = 0; i < lines.size(); ++i) {
    float x = r.x;
    if (a == A::UpperCenter || a == A::MiddleCenter || a == A::LowerCenter)
      x = r.x + (r.width - sizes[i].width) * 0.5f;
    else if (a == A::UpperRight || a == A::MiddleRight || a == A::LowerRight)
      x = r.x + r.width - sizes[i].width;
    // Line starts and tops are snapped to whole pixels to keep glyphs sharp.
    x = std::round(x);
    for (const Run& run : lines[i]) {
      int px = pixels(run.size > 0 ? run.size : style.fontSize);
      Vector2 at{x, std::round(ScreenY(y))};
      if (style.shadow) {
        float d = std::max(1.0f, std::round(sizeScale));
        // Screen y points up, so subtracting d moves the shadow down. It is added before the text
        // at the same order, and its alpha follows the run's so both fade together.
        list.AddText(font.get(), px, run.bold, run.text, {at.x + d, at.y - d},
                     Color(0, 0, 0, 0.75f * run.color.a), order);
      }
      list.AddText(font.get(), px, run.bold, run.text, at, run.color, order);
      x += font->Measure(run.text, px, run.bold).x;
    }
    y += sizes[i].height;
  }
}

void GUI::FillRect(const Rect& r, Color color, int order) {
  DrawList::Current().AddQuad(ToScreen(r), color, nullptr, order);
}

void GUI::Line(Vector2 from, Vector2 to, float widthPx, Color color, int order) {
  Vector2 a{from.x, ScreenY(from.y)}, b{to.x, ScreenY(to.y)};
  Vector2 d = b - a;
  float len = d.Magnitude();
  // A zero-length line has no direction, and the division by len below would fail.
  if (len <= 0.0f) return;
  // The perpendicular, half the width long: from (0, 0) to (10, 0) at width 4 it is (0, 2), so the
  // quad reaches 2 px to either side.
  Vector2 n{-d.y / len * widthPx * 0.5f, d.x / len * widthPx * 0.5f};
  Vertex2D v[4] = {{a + n, color, {0, 0}},
                   {b + n, color, {1, 0}},
                   {b - n, color, {1, 1}},
                   {a - n, color, {0, 1}}};
  int idx[6] = {0, 1, 2, 0, 2, 3};
  DrawList::Current().AddTriangles(v, 4, idx, 6, nullptr, order);
}

bool GUI::Button(const Rect& r, const std::string& text, const GUIStyle& style, Color background,
                 int order) {
  FillRect(r, background, order);
  GUIStyle centred = style;
  centred.alignment = GUIStyle::Anchor::MiddleCenter;
  Label(r, text, centred, order + 1);
  Rect screen = ToScreen(r);
  // Pointer positions are in screen space, hence the converted rectangle. The press itself counts,
  // not the release.
  if (Input::GetMouseButtonDown(0) && screen.Contains(Input::mousePosition())) return true;
  for (const Touch& t : Input::touches())
    if (t.phase == TouchPhase::Began && screen.Contains(t.position)) return true;
  return false;
}

}  // namespace engine
