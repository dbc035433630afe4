#pragma once

#include <memory>
#include <string>

namespace engine {

/// A sound file (asset kind "audio": a WAV or OGG path under assets/). Checked when loaded;
/// the audio backend keeps its decoded copy in `native`.
class AudioClip {
 public:
  static constexpr const char* AssetKind = "audio";

  AudioClip() = default;
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;
  ~AudioClip();

  /// Reads the header (and lets the current backend decode); null with `error` when the file
  /// is missing or not a readable WAV/OGG.
  static std::shared_ptr<AudioClip> Load(const std::string& fullPath, std::string& error);
  /// Load as the AssetDatabase's loader of kind "audio".
  static std::shared_ptr<void> LoadAsset(const std::string& full, const std::string& rel,
                                         std::string& error);

  const std::string& path() const { return _path; }
  const std::string& name() const { return _name; }
  /// Seconds at pitch 1 (0 when the header does not say, e.g. OGG before decoding).
  float length() const { return _lengthSec; }
  void SetLength(float sec) { _lengthSec = sec; }

  struct Native {
    virtual ~Native() = default;
  };
  Native* native() const { return _native.get(); }
  const void* nativeOwner() const { return _nativeOwner; }
  void SetNative(std::unique_ptr<Native> n, const void* owner) const {
    _native = std::move(n);
    _nativeOwner = owner;
  }

 private:
  std::string _path, _name;
  float _lengthSec = 0;
  mutable std::unique_ptr<Native> _native;
  mutable const void* _nativeOwner = nullptr;
};

}  // namespace engine
