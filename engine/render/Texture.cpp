/*
 * Builds RGBA images from memory or from PNG files and hands out their pixels. LoadPng takes the
 * size from the header and keeps either the decoded pixels or the file's bytes, which pixels()
 * later uses up on its first call. Setting pixels or the filter takes a new revision from one
 * counter shared by all textures, while decoding late leaves the revision alone.
 */
#include "engine/render/Texture.h"

#include <cassert>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/FileService.h"

#include "engine/render/ImageCodec.h"

namespace engine {

namespace {

// Scenes name many more images than their first frame shows (shop previews, other screens):
// their pixels are decoded when first drawn, from the bytes read at load.
bool g_decodeOnLoad = false;

uint32_t ReadBigEndian32(const unsigned char* p) {
  // Each byte is widened before its shift, since a high first byte would not fit a signed int; 00
  // 00 01 00 gives 256.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& out, std::string& error) {
  FileReadResult r = FileService::ReadWhole(path, FileService::MAX_MEDIA_BYTES);
  if (!r) {
    error = r.status == FileReadResult::Status::Missing ? "cannot open image file" : r.error;
    return false;
  }
  out.assign(r.data.begin(), r.data.end());
  return true;
}

/// Size from the IHDR chunk; false when the bytes are not a PNG.
bool PngHeaderSize(const std::vector<unsigned char>& bytes, int& w, int& h) {
  static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The signature and a whole IHDR chunk take 8 + 25 = 33 bytes, so the size fields read below,
  // which end at byte 23, are present.
  if (bytes.size() < 33 || std::memcmp(bytes.data(), SIGNATURE, 8) != 0) return false;
  if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return false;
  uint32_t uw = ReadBigEndian32(bytes.data() + 16), uh = ReadBigEndian32(bytes.data() + 20);
  if (uw == 0 || uh == 0 || uw > 16384 || uh > 16384) return false;
  w = static_cast<int>(uw);
  h = static_cast<int>(uh);
  return true;
}

}  // namespace

static uint64_t NextRevision() {
  static uint64_t revision = 0;
  // Counting starts at 1, which leaves 0 free to mean "no texture" in SpriteRenderer's hash.
  return ++revision;
}

Texture::Texture() : _revision(NextRevision()) {}

Texture::~Texture() = default;

void Texture::SetFilterMode(FilterMode m) {
  _filterMode = m;
  _revision = NextRevision();
}

void Texture::SetDecodeOnLoad(bool decode) {
  g_decodeOnLoad = decode;
}
bool Texture::decodeOnLoad() {
  return g_decodeOnLoad;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> rgba,
                                             std::string name) {
  auto t = std::make_shared<Texture>();
  // The size must be set before SetPixels, which checks the vector against it. A negative size
  // becomes 0 here, as it would turn huge when cast to size_t there.
  t->_width = std::max(0, width);
  t->_height = std::max(0, height);
  t->_name = std::move(name);
  t->_decoded = true;
  t->SetPixels(std::move(rgba));
  return t;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::string& fullPath, std::string& error,
                                          bool decodePixels) {
  std::vector<unsigned char> bytes;
  if (!ReadFile(fullPath, bytes, error)) return nullptr;
  int w = 0, h = 0;
  if (!PngHeaderSize(bytes, w, h)) {
    error = "not a PNG image";
    return nullptr;
  }
  auto t = std::make_shared<Texture>();
  t->_path = fullPath;
  std::string::size_type slash = fullPath.find_last_of('/');
  t->_name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
  if (decodePixels) {
    if (!ImageCodec::DecodePng(bytes, w, h, t->_pixels, error)) return nullptr;
    t->_decoded = true;
  } else {
    t->_encoded = std::move(bytes);
  }
  t->_width = w;
  t->_height = h;
  return t;
}

const std::vector<uint8_t>& Texture::pixels() const {
  if (!_decoded && !_path.empty()) {
    // Set before the attempt, so a failed decode is not repeated: later calls return the empty
    // vector without reading or warning again.
    _decoded = true;
    // Moved into a local so that the encoded copy is freed when this block ends, whether or not
    // decoding works.
    std::vector<unsigned char> bytes = std::move(_encoded);
    _encoded = {};
    std::string error;
    int w = 0, h = 0;
    if ((bytes.empty() && !ReadFile(_path, bytes, error)) ||
        !ImageCodec::DecodePng(bytes, w, h, _pixels, error) || w != _width || h != _height) {
      _pixels.clear();
      Log::Warning("assets", _path + ": " + (error.empty() ? "the size changed" : error));
    }
  }
  return _pixels;
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
  // Widening the first factor makes the whole product size_t; a 2 x 3 image needs 24 bytes.
  size_t want = static_cast<size_t>(_width) * _height * 4;
  assert(rgba.size() == want && "Texture pixels must be width * height * 4 bytes");
  // Where asserts are compiled out, a wrong size yields transparent black of the right length, so
  // width and height still describe the vector.
  if (rgba.size() != want) rgba.assign(want, 0);
  _pixels = std::move(rgba);
  _decoded = true;
  _revision = NextRevision();
}

}  // namespace engine
