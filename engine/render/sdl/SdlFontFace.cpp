/*
 * Implements FontFace on SDL_ttf: opening a face starts the library if needed, loads the font at
 * one pixel size and hands it to a wrapper that closes it.
 */
#include <SDL_ttf.h>

#include "engine/render/FontFace.h"

namespace engine {

namespace {

// Owns the font it is given; copying is deleted because two owners would close it twice.
class SdlFontFace : public FontFace {
 public:
  explicit SdlFontFace(TTF_Font* font) : _font(font) {}
  SdlFontFace(const SdlFontFace&) = delete;
  SdlFontFace& operator=(const SdlFontFace&) = delete;
  ~SdlFontFace() override {
    // After TTF_Quit every face is gone already.
    if (TTF_WasInit() > 0) TTF_CloseFont(_font);
  }
  bool SizeOf(const std::string& line, int& w, int& h) const override {
    return TTF_SizeUTF8(_font, line.c_str(), &w, &h) == 0;
  }
  int LineSkip() const override { return TTF_FontLineSkip(_font); }
  int Ascent() const override { return TTF_FontAscent(_font); }
  void* native() const override { return _font; }

 private:
  TTF_Font* _font;
};

}  // namespace

bool FontFace::StartLibrary(std::string& error) {
  // SDL_ttf counts its starts, so this check keeps repeated opens from raising the count.
  if (TTF_WasInit() > 0) return true;
  if (TTF_Init() != 0) {
    error = std::string("cannot start the font library: ") + TTF_GetError();
    return false;
  }
  return true;
}

std::unique_ptr<FontFace> FontFace::Open(const std::string& file, int pixelSize, bool syntheticBold,
                                         std::string& error) {
  if (!StartLibrary(error)) return nullptr;
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
  if (!font) {
    error = std::string("not a readable font: ") + TTF_GetError();
    return nullptr;
  }
  // The style belongs to the font itself, so SizeOf measures the bold glyphs as well.
  if (syntheticBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  return std::make_unique<SdlFontFace>(font);
}

}  // namespace engine
