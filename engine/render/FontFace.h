#pragma once

#include <memory>
#include <string>

namespace engine {

/// A font file opened at one pixel size: what measuring and drawing text need from the
/// drawing backend's font library (engine/render/sdl/SdlFontFace.cpp).
class FontFace {
 public:
  virtual ~FontFace() = default;
  /// Pixel width and height of one line of UTF-8 text; false when it cannot be measured.
  virtual bool SizeOf(const std::string& line, int& w, int& h) const = 0;
  /// Distance in pixels between the baselines of two lines.
  virtual int LineSkip() const = 0;
  /// Pixels from the top of a line box down to its baseline.
  virtual int Ascent() const = 0;
  /// The library's own handle (a TTF_Font*), for the backend that draws with it.
  virtual void* native() const = 0;

  /// Makes the font library ready; false with `error` when it cannot start.
  static bool StartLibrary(std::string& error);
  /// Opens `file` at `pixelSize`, drawn bold by the library when `syntheticBold`; null with
  /// `error` when the file is not a readable font.
  static std::unique_ptr<FontFace> Open(const std::string& file, int pixelSize, bool syntheticBold,
                                        std::string& error);
};

}  // namespace engine
