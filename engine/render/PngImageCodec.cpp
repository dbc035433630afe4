// PNG pictures on the desktop, read and written with libpng itself. The image library the
// browser build uses (SDL_image, engine/render/sdl/SdlImageCodec.cpp) brings TIFF, WebP, JPEG and
// their own libraries along; loading and linking those was a measurable part of the start-up
// for a game whose pictures are all PNG. The transformations are the ones SDL_image applies, so
// the pixels are the same bytes.
#ifndef __EMSCRIPTEN__

#include <libdeflate.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/platform/FileService.h"
#include "engine/render/ImageCodec.h"

namespace engine {

namespace {

// Everything a coder changes between setjmp and a fault lives in these (libpng holds their
// address), so nothing is left in a register the jump back would lose.
struct ReadState {
  std::span<const unsigned char> bytes;
  size_t at = 0;
  std::string error;
  std::vector<png_bytep> rows;
};

struct WriteState {
  std::vector<uint8_t> bytes;
  std::string error;
  std::vector<png_bytep> rows;
};

/// libpng reports a fault by calling this and expects it not to return.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error && error->empty()) *error = message ? message : "unknown fault";
  png_longjmp(png, 1);
}

/// Warnings (a profile libpng finds odd, say) do not stop the picture; they would only be noise
/// on the player's terminal.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
  if (length > s->bytes.size() - s->at) png_error(png, "the file ends early");
  std::memcpy(out, s->bytes.data() + s->at, length);
  s->at += length;
}

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* s = static_cast<WriteState*>(png_get_io_ptr(png));
  s->bytes.insert(s->bytes.end(), data, data + length);
}

void FlushNothing(png_structp) {}

uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

/// Undoes a row's filter in place (`bpp` bytes a pixel); false for an unknown filter.
bool Unfilter(int filter, unsigned char* row, const unsigned char* prior, size_t length,
              size_t bpp) {
  switch (filter) {
    case 0:
      return true;
    case 1:
      if (bpp == 4) {
        // A pixel at a time: four byte-wise adds in one word, no carry crossing a byte. The
        // sky's rows are mostly of this filter, and the byte loop's chain of additions was
        // half of their decoding.
        uint32_t left;
        std::memcpy(&left, row, 4);
        for (size_t i = 4; i + 4 <= length; i += 4) {
          uint32_t x;
          std::memcpy(&x, row + i, 4);
          x = ((x & 0x7f7f7f7fu) + (left & 0x7f7f7f7fu)) ^ ((x ^ left) & 0x80808080u);
          std::memcpy(row + i, &x, 4);
          left = x;
        }
        return true;
      }
      for (size_t i = bpp; i < length; ++i)
        row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < length; ++i) row[i] = static_cast<unsigned char>(row[i] + prior[i]);
      return true;
    case 3:
      for (size_t i = 0; i < length; ++i) {
        const unsigned left = i >= bpp ? row[i - bpp] : 0;
        row[i] = static_cast<unsigned char>(row[i] + ((left + prior[i]) >> 1));
      }
      return true;
    case 4:
      for (size_t i = 0; i < length; ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        row[i] = static_cast<unsigned char>(row[i] + predictor);
      }
      return true;
    default:
      return false;
  }
}

/// The pictures the game ships (8-bit RGBA or RGB, not interlaced, no palette, no transparent
/// colour) decoded with libdeflate, which inflates about twice as fast as zlib: the title's
/// first frame decodes a few megabytes of them. Anything else, and any fault at all, is left to
/// libpng (false), which then decodes or refuses the file as it always did, so no picture and no
/// message depends on which way it went.
bool DecodePlainPng(std::span<const unsigned char> bytes, int& w, int& h,
                    std::vector<uint8_t>& rgba) {
  static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 + 25 || std::memcmp(bytes.data(), SIGNATURE, 8) != 0) return false;
  size_t at = 8;
  uint32_t width = 0, height = 0;
  size_t channels = 0;
  std::vector<unsigned char> compressed;
  bool sawHeader = false, inData = false;
  while (true) {
    if (bytes.size() - at < 12) return false;
    const uint32_t length = BigEndian32(bytes.data() + at);
    const unsigned char* type = bytes.data() + at + 4;
    if (length > bytes.size() - at - 12) return false;
    const unsigned char* data = type + 4;
    if (libdeflate_crc32(0, type, length + 4) != BigEndian32(data + length)) return false;
    const bool idat = std::memcmp(type, "IDAT", 4) == 0;
    if (!sawHeader) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
      width = BigEndian32(data);
      height = BigEndian32(data + 4);
      // Bit depth 8, colour type 6 (RGBA) or 2 (RGB), deflate, adaptive filters, no interlace.
      if (data[8] != 8 || (data[9] != 6 && data[9] != 2) || data[10] != 0 || data[11] != 0 ||
          data[12] != 0)
        return false;
      if (width == 0 || height == 0 || width > 16384 || height > 16384) return false;
      channels = data[9] == 6 ? 4 : 3;
      sawHeader = true;
    } else if (idat) {
      compressed.insert(compressed.end(), data, data + length);
      inData = true;
    } else if (inData) {
      break;  // what follows the pixels is not read, as libpng is not asked to
    } else if (!(type[0] & 0x20) || std::memcmp(type, "tRNS", 4) == 0) {
      return false;  // a palette or other critical chunk, or a transparent colour
    }
    at += 12 + length;
  }
  const size_t stride = width * channels;
  std::vector<unsigned char> raw(height * (stride + 1));
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (!inflater) return false;
  size_t used = 0;
  const libdeflate_result result = libdeflate_zlib_decompress_ex(
      inflater, compressed.data(), compressed.size(), raw.data(), raw.size(), &used, nullptr);
  libdeflate_free_decompressor(inflater);
  if (result != LIBDEFLATE_SUCCESS || used != compressed.size()) return false;
  std::vector<unsigned char> zero(stride, 0);
  const unsigned char* prior = zero.data();
  for (uint32_t y = 0; y < height; ++y) {
    unsigned char* row = raw.data() + y * (stride + 1);
    if (!Unfilter(row[0], row + 1, prior, stride, channels)) return false;
    prior = row + 1;
  }
  if (channels == 4) {
    // The rows close up over their filter bytes in place: the pictures a frame first draws
    // are megabytes each, and a second buffer of that size costs its page faults again.
    for (uint32_t y = 0; y < height; ++y)
      std::memmove(raw.data() + static_cast<size_t>(y) * stride,
                   raw.data() + static_cast<size_t>(y) * (stride + 1) + 1, stride);
    raw.resize(static_cast<size_t>(height) * stride);
    rgba = std::move(raw);
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
  }
  rgba.resize(static_cast<size_t>(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    const unsigned char* row = raw.data() + y * (stride + 1) + 1;
    uint8_t* out = rgba.data() + static_cast<size_t>(y) * width * 4;
    for (uint32_t x = 0; x < width; ++x) {
      out[x * 4] = row[x * 3];
      out[x * 4 + 1] = row[x * 3 + 1];
      out[x * 4 + 2] = row[x * 3 + 2];
      out[x * 4 + 3] = 0xff;
    }
  }
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
}

}  // namespace

bool ImageCodec::DecodePng(std::span<const unsigned char> bytes, int& w, int& h,
                           std::vector<uint8_t>& rgba, std::string& error) {
  if (DecodePlainPng(bytes, w, h, rgba)) return true;
  ReadState state{bytes, 0, {}, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.error, OnError, OnWarning);
  if (!png) {
    error = "not a readable PNG: out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    error =
        "not a readable PNG: " + (state.error.empty() ? std::string("unknown fault") : state.error);
    return false;
  }
  png_set_read_fn(png, &state, ReadBytes);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  if (width > 0x7fff'ffffu / 4 || height > 0x7fff'ffffu / 4) png_error(png, "picture too large");
  // Eight bits a channel, every pixel expanded to red, green, blue and alpha.
  png_set_strip_16(png);
  png_set_interlace_handling(png);
  png_set_packing(png);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
    png_error(png, "unexpected pixel layout");
  rgba.resize(static_cast<size_t>(width) * height * 4);
  state.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    state.rows[y] = rgba.data() + static_cast<size_t>(y) * width * 4;
  png_read_image(png, state.rows.data());
  // What follows the pixels (text, time) is not needed, and the image library never read it.
  png_destroy_read_struct(&png, &info, nullptr);
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
}

bool ImageCodec::WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h,
                          std::string& error) {
  if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) {
    error = "no picture to write";
    return false;
  }
  WriteState state;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &state.error, OnError, OnWarning);
  if (!png) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    error = state.error.empty() ? std::string("cannot encode the picture") : state.error;
    return false;
  }
  png_set_write_fn(png, &state, WriteBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  state.rows.resize(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    state.rows[static_cast<size_t>(y)] =
        const_cast<png_bytep>(rgba.data()) + static_cast<size_t>(y) * w * 4;
  png_write_image(png, state.rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Encoded in memory and written by the file service: a full disk must not leave an empty
  // picture behind.
  FileWriteResult written = FileService::WriteOutput(path, state.bytes);
  error = written.error;
  return written.ok();
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
