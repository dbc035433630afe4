#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// PNG pictures to and from RGBA pixels (8 bits a channel, rows top to bottom): libpng on the
/// desktop (engine/render/PngImageCodec.cpp), SDL_image in the browser
/// (engine/render/sdl/SdlImageCodec.cpp).
class ImageCodec {
 public:
  /// False with `error` when the bytes are not a readable PNG.
  static bool DecodePng(std::span<const unsigned char> bytes, int& w, int& h,
                        std::vector<uint8_t>& rgba, std::string& error);
  /// False with `error` when `rgba` is not w x h pixels or the file cannot be written.
  static bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h,
                       std::string& error);
};

}  // namespace engine
