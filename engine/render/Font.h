#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Math.h"

namespace engine {

class FontFace;

/// A TrueType font (asset kind "font": a .ttf path under assets/). Sizes are in pixels.
/// Bold uses the "<name>-Bold.ttf" file next to the regular one when it exists, else a
/// synthesised bold. Fonts open lazily per (pixel size, bold) and stay open while the Font
/// lives. Works without a window (measuring needs no drawing backend).
class Font {
 public:
  static constexpr const char* AssetKind = "font";

  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  /// Opens `fullPath` once to check it is a readable font; null with `error` set otherwise.
  static std::shared_ptr<Font> Load(const std::string& fullPath, std::string& error);

  const std::string& path() const { return _path; }
  const std::string& boldPath() const { return _boldPath; }

  /// Width and height in pixels of UTF-8 `text` at `pixelSize`. Lines split at '\n': the
  /// width is the widest line, the height is lines x LineHeight.
  Vector2 Measure(const std::string& text, int pixelSize, bool bold = false) const;
  /// Distance in pixels between the baselines of two lines.
  float LineHeight(int pixelSize, bool bold = false) const;
  /// Pixels from the top of a line box down to its baseline.
  float Ascent(int pixelSize, bool bold = false) const;

  /// The font library's handle for (size, bold), for the backend that draws with it; null if
  /// it cannot open.
  void* Handle(int pixelSize, bool bold) const;

 private:
  Font() = default;
  /// The face for (size, bold), opened once; null (with `error` when given) if it cannot open.
  const FontFace* Face(int pixelSize, bool bold, std::string* error = nullptr) const;
  std::string _path, _boldPath;
  mutable std::map<std::pair<int, bool>, std::shared_ptr<FontFace>> _open;
};

}  // namespace engine
