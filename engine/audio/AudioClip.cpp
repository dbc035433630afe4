/*
 * Turns a sound file into a clip. Load reads the whole file, recognises the format by its leading
 * bytes rather than its extension, measures a WAV from its chunks and has the current backend
 * prepare the clip last. Any failed step gives null, so the backend meant to play the clips must
 * be installed before they load.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/platform/FileService.h"

namespace engine {

namespace {

uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

/// Length of a RIFF/WAVE file from its "fmt " byte rate and "data" size; false if malformed.
bool WavLength(const std::vector<unsigned char>& b, float& sec) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return false;
  uint32_t byteRate = 0;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    uint32_t size = Le32(b.data() + at + 4);
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= b.size())
      byteRate = Le32(b.data() + at + 8 + 8);
    if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // The rate has to be known by now, so a "data" chunk ahead of "fmt " fails.
      if (byteRate == 0) return false;
      // A declared size beyond the end of the file counts only the bytes present: 88200 of them at
      // 176400 per second give 0.5 s.
      size_t avail = b.size() - (at + 8);
      sec = static_cast<float>(std::min<size_t>(size, avail)) / static_cast<float>(byteRate);
      return true;
    }
    at += 8 + size + (size & 1u);
  }
  return false;
}

}  // namespace

std::shared_ptr<void> AudioClip::LoadAsset(const std::string& full, const std::string& rel,
                                           std::string& error) {
  return Load(full, error);
}

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& fullPath, std::string& error) {
  FileReadResult file = FileService::ReadWhole(fullPath, FileService::MAX_MEDIA_BYTES);
  if (!file) {
    error = file.status == FileReadResult::Status::Missing ? "cannot open sound file" : file.error;
    return nullptr;
  }
  std::vector<unsigned char> bytes(file.data.begin(), file.data.end());
  auto clip = std::make_shared<AudioClip>();
  clip->_path = fullPath;
  auto slash = fullPath.find_last_of('/');
  clip->_name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
  // Ogg files skip WavLength, so their _lengthSec keeps its initial value.
  bool ogg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
  if (!ogg && !WavLength(bytes, clip->_lengthSec)) {
    error = "not a readable WAV or OGG sound";
    return nullptr;
  }
  if (!AudioBackend::Current().Prepare(*clip, error)) return nullptr;
  return clip;
}

}  // namespace engine
