/*
 * Finds and opens the faces of one font and answers text measurements from them. Load checks the
 * file, starts the font library and opens a first face; after that, measuring and drawing go
 * through Face, which caches one entry per size and boldness. A face that cannot open makes the
 * measurements zero and the handle null.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <filesystem>

#include "engine/platform/FileService.h"
#include "engine/render/FontFace.h"

namespace engine {

Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& fullPath, std::string& error) {
  std::error_code ec;
  // The font library reads the file by name (once per size), so only its size is checked.
  FileReadResult probe = FileService::Probe(fullPath, FileService::MAX_MEDIA_BYTES);
  if (!probe) {
    error = probe.status == FileReadResult::Status::Missing ? "cannot open font file" : probe.error;
    return nullptr;
  }
  if (!FontFace::StartLibrary(error)) return nullptr;
  std::shared_ptr<Font> f(new Font());
  f->_path = fullPath;
  std::string stem = fullPath;
  if (stem.size() > 4 && (stem.ends_with(".ttf") || stem.ends_with(".otf"))) {
    // The suffix goes in before the extension: "Sans.ttf" looks for "Sans-Bold.ttf".
    std::string bold = stem.substr(0, stem.size() - 4) + "-Bold" + stem.substr(stem.size() - 4);
    if (FileService::Probe(bold, FileService::MAX_MEDIA_BYTES)) f->_boldPath = bold;
  }
  // Opening one size proves the file is a font, which the size probe above cannot tell; the face
  // stays cached.
  if (!f->Face(16, false, &error)) return nullptr;
  return f;
}

const FontFace* Font::Face(int pixelSize, bool bold, std::string* error) const {
  // Clamped before the key is built, so sizes 0 and 1 share one face.
  pixelSize = std::clamp(pixelSize, 1, 1024);
  auto key = std::make_pair(pixelSize, bold);
  auto it = _open.find(key);
  if (it != _open.end()) return it->second.get();
  std::string why;
  const std::string& file = bold && !_boldPath.empty() ? _boldPath : _path;
  std::shared_ptr<FontFace> face = FontFace::Open(file, pixelSize, bold && _boldPath.empty(), why);
  if (!face && error) *error = why;
  // A failed open is stored as null too, so the same size and boldness is not tried again.
  _open[key] = face;
  return face.get();
}

void* Font::Handle(int pixelSize, bool bold) const {
  const FontFace* face = Face(pixelSize, bold);
  return face ? face->native() : nullptr;
}

Vector2 Font::Measure(const std::string& text, int pixelSize, bool bold) const {
  if (text.empty()) return {0, 0};
  const FontFace* face = Face(pixelSize, bold);
  if (!face) return {0, 0};
  int widest = 0, lines = 0;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int w = 0, h = 0;
    if (!line.empty() && face->SizeOf(line, w, h)) widest = std::max(widest, w);
    // Empty lines count towards the height: "a\n" is two lines, 40 pixels high at a line height of
    // 20.
    ++lines;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {static_cast<float>(widest), lines * LineHeight(pixelSize, bold)};
}

float Font::LineHeight(int pixelSize, bool bold) const {
  const FontFace* face = Face(pixelSize, bold);
  return face ? static_cast<float>(face->LineSkip()) : 0.0f;
}

float Font::Ascent(int pixelSize, bool bold) const {
  const FontFace* face = Face(pixelSize, bold);
  return face ? static_cast<float>(face->Ascent()) : 0.0f;
}

}  // namespace engine
