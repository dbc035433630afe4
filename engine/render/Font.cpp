#include "engine/render/Font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

namespace engine {

namespace {

bool EnsureTtf(std::string& error) {
  if (TTF_WasInit() > 0) return true;
  if (TTF_Init() != 0) {
    error = std::string("cannot start the font library: ") + TTF_GetError();
    return false;
  }
  return true;
}

}  // namespace

struct Font::Open {
  TTF_Font* font = nullptr;
  explicit Open(TTF_Font* f) : font(f) {}
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;
  ~Open() {
    if (font && TTF_WasInit() > 0) TTF_CloseFont(font);
  }
};

Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& fullPath, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fullPath, ec)) {
    error = "cannot open font file";
    return nullptr;
  }
  if (!EnsureTtf(error)) return nullptr;
  std::shared_ptr<Font> f(new Font());
  f->_path = fullPath;
  std::string stem = fullPath;
  if (stem.size() > 4 && (stem.ends_with(".ttf") || stem.ends_with(".otf"))) {
    std::string bold = stem.substr(0, stem.size() - 4) + "-Bold" + stem.substr(stem.size() - 4);
    if (std::filesystem::is_regular_file(bold, ec)) f->_boldPath = bold;
  }
  if (!f->Handle(16, false)) {
    error = std::string("not a readable font: ") + TTF_GetError();
    return nullptr;
  }
  return f;
}

void* Font::Handle(int pixelSize, bool bold) const {
  pixelSize = std::clamp(pixelSize, 1, 1024);
  auto key = std::make_pair(pixelSize, bold);
  auto it = _open.find(key);
  if (it != _open.end()) return it->second ? it->second->font : nullptr;
  std::string error;
  TTF_Font* font = nullptr;
  if (EnsureTtf(error)) {
    const std::string& file = bold && !_boldPath.empty() ? _boldPath : _path;
    font = TTF_OpenFont(file.c_str(), pixelSize);
    if (font && bold && _boldPath.empty()) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  }
  auto open = font ? std::make_shared<Open>(font) : nullptr;
  _open[key] = open;
  return font;
}

Vector2 Font::Measure(const std::string& text, int pixelSize, bool bold) const {
  if (text.empty()) return {0, 0};
  auto* font = static_cast<TTF_Font*>(Handle(pixelSize, bold));
  if (!font) return {0, 0};
  int widest = 0, lines = 0;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int w = 0, h = 0;
    if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0)
      widest = std::max(widest, w);
    ++lines;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {static_cast<float>(widest), lines * LineHeight(pixelSize, bold)};
}

float Font::LineHeight(int pixelSize, bool bold) const {
  auto* font = static_cast<TTF_Font*>(Handle(pixelSize, bold));
  return font ? static_cast<float>(TTF_FontLineSkip(font)) : 0.0f;
}

float Font::Ascent(int pixelSize, bool bold) const {
  auto* font = static_cast<TTF_Font*>(Handle(pixelSize, bold));
  return font ? static_cast<float>(TTF_FontAscent(font)) : 0.0f;
}

}  // namespace engine
