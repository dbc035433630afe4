#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// An RGBA8 image. Made from a PNG under assets/ (asset kind "texture") or from pixels in code.
/// Pixels are kept on the CPU; the drawing backend uploads them lazily on first use and again
/// after SetPixels. A PNG asset is checked at load (header: size, validity) and decoded when
/// first used.
class Texture {
 public:
  static constexpr const char* AssetKind = "texture";

  enum class FilterMode { Point = 0, Bilinear = 1 };

  Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  /// A texture from `width` x `height` RGBA8 pixels, rows from the TOP of the image down.
  /// A pixel vector of the wrong size is a programmer error (asserted) and yields an empty
  /// texture of that size.
  static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> rgba,
                                             std::string name = "");
  /// Reads a PNG file (full path). Returns null and sets `error` when the file is missing or
  /// is not a readable PNG. `decodePixels` false reads only the header (null backend).
  static std::shared_ptr<Texture> LoadPng(const std::string& fullPath, std::string& error,
                                          bool decodePixels = true);
  /// Whether asset loads decode the pixels at once; by default (false) a texture keeps its
  /// file's bytes and decodes them on the first pixels() call, so images no frame shows cost
  /// only their reading.
  static void SetDecodeOnLoad(bool decode);
  static bool decodeOnLoad();

  int width() const { return _width; }
  int height() const { return _height; }
  const std::string& name() const { return _name; }
  /// Path under assets/ (or the full path) it came from; empty for textures made in code.
  const std::string& path() const { return _path; }

  /// RGBA8, rows top-down; decodes the file on first call when only the header was read.
  /// Empty when the pixels cannot be had (the file vanished after load).
  const std::vector<uint8_t>& pixels() const;
  /// Replaces the pixels (same size rules as FromPixels); the backend re-uploads next draw.
  void SetPixels(std::vector<uint8_t> rgba);
  /// Changes with every pixel or filter change; unique across all textures, so backends can
  /// key caches by it.
  uint64_t revision() const { return _revision; }

  FilterMode filterMode() const { return _filterMode; }
  void SetFilterMode(FilterMode m);

  /// Backend data (an uploaded copy), owned by the texture and released with it.
  struct NativeHandle {
    virtual ~NativeHandle() = default;
  };
  NativeHandle* native() const { return _native.get(); }
  void SetNative(std::unique_ptr<NativeHandle> h) const { _native = std::move(h); }

 private:
  int _width = 0, _height = 0;
  std::string _name, _path;
  mutable std::vector<uint8_t> _pixels;
  mutable bool _decoded = false;
  mutable std::vector<unsigned char> _encoded;  ///< the file's bytes until first decoded
  uint64_t _revision;
  FilterMode _filterMode = FilterMode::Bilinear;
  mutable std::unique_ptr<NativeHandle> _native;
};

}  // namespace engine
