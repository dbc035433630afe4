// PNG pictures through SDL_image, in the browser build (its libraries are static there); the
// desktop reads and writes them with libpng (engine/render/PngImageCodec.cpp).
#ifdef __EMSCRIPTEN__

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

#include "engine/platform/FileService.h"
#include "engine/render/ImageCodec.h"

namespace engine {

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

/// An SDL stream that appends what is written to `bytes` (SDL has none that grows).
SDL_RWops* MemoryWriter(std::vector<uint8_t>& bytes) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &bytes;
  rw->size = [](SDL_RWops* ctx) -> Sint64 {
    return static_cast<Sint64>(
        static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1)->size());
  };
  rw->seek = [](SDL_RWops* ctx, Sint64 offset, int whence) -> Sint64 {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
    // The encoder only asks where it is; the stream cannot move back.
    if ((whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0)
      return static_cast<Sint64>(v->size());
    return SDL_SetError("a memory writer cannot seek");
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* ctx, const void* p, size_t size, size_t n) -> size_t {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
    const auto* b = static_cast<const uint8_t*>(p);
    v->insert(v->end(), b, b + size * n);
    return n;
  };
  rw->close = [](SDL_RWops* ctx) -> int {
    SDL_FreeRW(ctx);
    return 0;
  };
  return rw;
}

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
  // Encoded in memory and written by the file service: the image library does not check that
  // its bytes reached the disk, and a full disk would leave an empty picture behind.
  std::vector<uint8_t> png;
  SDL_RWops* out = MemoryWriter(png);
  if (!out || IMG_SavePNG_RW(s.get(), out, 1) != 0) {
    error = IMG_GetError();
    return false;
  }
  FileWriteResult written = FileService::WriteOutput(path, png);
  error = written.error;
  return written.ok();
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
