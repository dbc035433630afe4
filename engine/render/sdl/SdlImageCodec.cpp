#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

#include "engine/render/ImageCodec.h"

namespace engine {

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

bool ImageCodec::DecodePng(std::span<const unsigned char> bytes, int& w, int& h,
                           std::vector<uint8_t>& rgba, std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  SurfacePtr loaded(IMG_LoadPNG_RW(rw));
  SDL_RWclose(rw);
  if (!loaded) {
    error = std::string("not a readable PNG: ") + IMG_GetError();
    return false;
  }
  SurfacePtr conv(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!conv) {
    error = std::string("cannot convert pixels: ") + SDL_GetError();
    return false;
  }
  w = conv->w;
  h = conv->h;
  rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::memcpy(rgba.data() + static_cast<size_t>(y) * w * 4,
                static_cast<const uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                static_cast<size_t>(w) * 4);
  return true;
}

bool ImageCodec::WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h,
                          std::string& error) {
  if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) {
    error = "no picture to write";
    return false;
  }
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h, 32,
                                                  w * 4, SDL_PIXELFORMAT_RGBA32));
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  if (IMG_SavePNG(s.get(), path.c_str()) != 0) {
    error = IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace engine
