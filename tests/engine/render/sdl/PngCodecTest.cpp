// The desktop's own PNG reading and writing against SDL_image, which did both before: the same
// pixels from every picture the game ships and from the test pictures, and the same file bytes
// for what it writes (screenshots are compared byte for byte between builds).

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/render/ImageCodec.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened gives an
// empty vector and no error.
std::vector<unsigned char> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// SDL_image's pixels of a PNG, as RGBA bytes; false when it cannot read it.
bool SdlImagePixels(const std::vector<unsigned char>& bytes, int& w, int& h,
                    std::vector<uint8_t>& rgba) {
  // The stream reads straight from the vector without copying it, and the loader leaves it open,
  // so it is closed here whether or not the load worked.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
  SDL_RWclose(rw);
  if (!loaded) return false;
  // Palette, grey and RGB pictures all become four bytes in the order R, G, B, A, whatever the
  // machine's byte order.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!conv) return false;
  w = conv->w;
  h = conv->h;
  rgba.resize(static_cast<size_t>(w) * h * 4);
  // Copied row by row because the surface's pitch may be larger than w * 4, while the result has
  // no padding.
  for (int y = 0; y < h; ++y)
    std::memcpy(rgba.data() + static_cast<size_t>(y) * w * 4,
                static_cast<const uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                static_cast<size_t>(w) * 4);
  SDL_FreeSurface(conv);
  return true;
}

TEST(PngCodec, ReadsEveryPictureAsSdlImageDid) {
  size_t pictures = 0;
  for (const char* root : {QT_ASSETS_SOURCE, QT_TEST_FIXTURES}) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".png") continue;
      std::vector<unsigned char> bytes = ReadFile(entry.path());
      int sw = 0, sh = 0, ow = 0, oh = 0;
      std::vector<uint8_t> sdl, ours;
      std::string error;
      const bool sdlReads = SdlImagePixels(bytes, sw, sh, sdl);
      const bool weRead = ImageCodec::DecodePng(bytes, ow, oh, ours, error);
      // Both must also agree on what they refuse; a picture neither reads is then checked only for
      // the start of its error text.
      ASSERT_EQ(weRead, sdlReads) << entry.path() << ": " << error;
      if (!weRead) {
        EXPECT_EQ(error.rfind("not a readable PNG: ", 0), 0u) << error;
        continue;
      }
      ++pictures;
      ASSERT_EQ(ow, sw) << entry.path();
      ASSERT_EQ(oh, sh) << entry.path();
      // Compared inside EXPECT_TRUE so that a mismatch does not print both pixel arrays.
      EXPECT_TRUE(ours == sdl) << entry.path();
    }
  }
  // Keeps the test from passing when the folders hold few or no pictures.
  EXPECT_GT(pictures, 100u);
}

TEST(PngCodec, RefusesBrokenFiles) {
  std::vector<unsigned char> good =
      ReadFile(fs::path(QT_TEST_FIXTURES) / "render" / "art" / "halves.png");
  // Also keeps the subtraction of 16 below from wrapping round.
  ASSERT_GT(good.size(), 64u);
  std::vector<unsigned char> cut(good.begin(), good.begin() + good.size() / 2);
  std::vector<unsigned char> garbled = good;
  // A PNG's signature and header chunk take the first 33 bytes, so damage from byte 40 on leaves
  // them whole and the fault must be found in the later data.
  for (size_t i = 40; i < garbled.size() - 16; i += 7) garbled[i] ^= 0x5a;
  // Eight bytes are the PNG signature alone.
  std::vector<unsigned char> headerOnly(good.begin(), good.begin() + 8);
  for (const auto* bytes : {&cut, &garbled, &headerOnly}) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    EXPECT_FALSE(ImageCodec::DecodePng(*bytes, w, h, rgba, error));
    EXPECT_EQ(error.rfind("not a readable PNG: ", 0), 0u) << error;
  }
}

TEST(PngCodec, WritesTheFileSdlImageWrote) {
  // The process id keeps test runs at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("qt-png-codec-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::mt19937 rng(3);
  const int sizes[][2] = {{1, 1}, {37, 23}, {320, 200}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    // Noise and flat areas both: the encoder's filters and its compression both show.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    // Every fifth pixel is noise. The others hold p / 512, which stays the same for 128 pixels:
    // byte 1004 belongs to pixel 251 and gets 1.
    for (size_t p = 0; p < rgba.size(); ++p)
      rgba[p] = (p / 4) % 5 == 0 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(p / 512);
    std::string error;
    const fs::path path = dir / "shot.png";
    ASSERT_TRUE(ImageCodec::WritePng(path.string(), rgba, w, h, error)) << error;
    // Read into memory now, because SDL_image writes to the same path next.
    std::vector<unsigned char> ours = ReadFile(path);

    // The surface borrows the pixels of rgba, so the vector must outlive it, and freeing the
    // surface leaves them alone.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(s);
    ASSERT_EQ(IMG_SavePNG(s, path.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    EXPECT_TRUE(ours == ReadFile(path)) << w << "x" << h;

    int rw = 0, rh = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(ImageCodec::DecodePng(ours, rw, rh, back, error)) << error;
    EXPECT_TRUE(back == rgba);
  }
  std::string error;
  // An empty picture must be refused.
  EXPECT_FALSE(ImageCodec::WritePng((dir / "none.png").string(), {}, 0, 0, error));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
