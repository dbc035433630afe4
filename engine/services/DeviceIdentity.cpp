/*
 * Supplies a stable device identifier and a graphics device number, either looked up on the system
 * or fixed by the caller. The system version tries the machine id files in order and hashes the
 * first valid one; failing that, it uses an id stored in the data folder, or creates and stores a
 * random one. Each result is looked up on first request and then kept in the object.
 */
#include "engine/services/DeviceIdentity.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/FileService.h"
#include "engine/services/Sha256.h"

namespace engine {

namespace {

// Keeps our id apart from other programs' ids derived from the same machine id.
constexpr const char* APP_KEY = "quarterturn.device.v1:";
// 32 hex digits stand for 16 bytes. The same length is required of ids read from files and
// produced for new ones.
constexpr size_t ID_HEX_LENGTH = 32;

// An id file is one short line; anything much longer is not one.
constexpr size_t MAX_ID_FILE_BYTES = 4096;

// Failed reads of whatever kind give nullopt, so callers simply move on to their next source.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  FileReadResult r = FileService::ReadWhole(path, MAX_ID_FILE_BYTES);
  if (!r) return std::nullopt;
  return std::move(r.data);
}

std::string Trim(std::string s) {
  const char* ws = " \t\r\n";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// Either letter case is accepted, but separators are not: a 36-character UUID with dashes fails
// the length test.
bool IsHexId(const std::string& s) {
  if (s.size() != ID_HEX_LENGTH) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// The high half of each byte comes first, so 0xA3 becomes "a3".
std::string Hex(const uint8_t* bytes, size_t n) {
  static const char* DIGITS = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s.push_back(DIGITS[bytes[i] >> 4]);
    s.push_back(DIGITS[bytes[i] & 15]);
  }
  return s;
}

class SystemIdentity : public DeviceIdentity {
 public:
  explicit SystemIdentity(Sources s) : _sources(std::move(s)) {}

  std::string UniqueIdentifier() const override {
    // An empty string means not looked up yet, as FindUnique does not return one. Keeping the
    // result also matters when a new random id could not be stored, because a second lookup would
    // then produce a different one.
    if (_unique.empty()) _unique = FindUnique();
    return _unique;
  }

  int32_t GraphicsDeviceId() const override {
    // An optional is needed here because 0 is itself a result, meaning no usable number was found.
    if (!_graphics) _graphics = FindGraphics();
    return *_graphics;
  }

 private:
  std::string FindUnique() const {
    for (const std::string& path : _sources.machineIdFiles) {
      std::optional<std::string> text = ReadSmallFile(path);
      if (!text) continue;
      std::string id = Trim(*text);
      if (!IsHexId(id)) continue;  // "uninitialized", empty, or not an id at all
      Sha256::Digest d = Sha256::Hash(std::string(APP_KEY) + id);
      // The first 16 bytes of the digest give 32 hex digits, the same form as a stored id.
      return Hex(d.data(), ID_HEX_LENGTH / 2);
    }
    return StoredOrNew();
  }

  std::string StoredOrNew() const {
    std::string folder =
        _sources.dataFolder.empty() ? Application::persistentDataPath() : _sources.dataFolder;
    std::string path = folder + "/" + DEVICE_ID_FILE;
    if (std::optional<std::string> text = ReadSmallFile(path)) {
      std::string id = Trim(*text);
      if (IsHexId(id)) {
        // Hex writes lower case, so an id file in upper case yields the same text as its
        // lower-case form.
        for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return id;
      }
    }
    uint8_t bytes[ID_HEX_LENGTH / 2];
    if (!SecureRandomBytes(bytes)) {
      // Without a random source the id would repeat across machines; abort rather than bind
      // saves to a shared id.
      Log::Error("device", "no random source for a device id");
      std::abort();
    }
    std::string id = Hex(bytes, sizeof bytes);
    // A failed write is not fatal: the id still serves this object, but a later lookup cannot find
    // it.
    if (!FileService::ReplaceWhole(path, id + "\n"))
      Log::Warning("device", "cannot store the device id in " + path +
                                 "; files bound to it will not open in the next run");
    return id;
  }

  int32_t FindGraphics() const {
    std::optional<std::string> text = ReadSmallFile(_sources.graphicsDeviceFile);
    if (!text) return 0;
    std::string s = Trim(*text);
    if (s.empty()) return 0;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good value.
    errno = 0;
    char* end = nullptr;
    // Base 16 takes an optional 0x prefix: "0x1a2b" gives 6699.
    long long v = std::strtoll(s.c_str(), &end, 16);
    // The end pointer must reach the end of the text, which rejects trailing characters. Zero,
    // negative and over-large values also count as not found.
    if (errno != 0 || end != s.c_str() + s.size() || v <= 0 || v > INT32_MAX) return 0;
    return static_cast<int32_t>(v);
  }

  Sources _sources;
  mutable std::string _unique;
  mutable std::optional<int32_t> _graphics;
};

// Returns the values it was given, without reading files or storing anything.
class FixedIdentity : public DeviceIdentity {
 public:
  FixedIdentity(std::string id, int32_t graphics) : _id(std::move(id)), _graphics(graphics) {}
  std::string UniqueIdentifier() const override { return _id; }
  int32_t GraphicsDeviceId() const override { return _graphics; }

 private:
  std::string _id;
  int32_t _graphics;
};

}  // namespace

std::shared_ptr<DeviceIdentity> DeviceIdentity::System() {
  return System(Sources{});
}

std::shared_ptr<DeviceIdentity> DeviceIdentity::System(Sources sources) {
  // Each call makes a separate object with its own cache, so the files are read again for each new
  // identity that is queried.
  return std::make_shared<SystemIdentity>(std::move(sources));
}

std::shared_ptr<DeviceIdentity> DeviceIdentity::Fixed(std::string uniqueIdentifier,
                                                      int32_t graphicsDeviceId) {
  return std::make_shared<FixedIdentity>(std::move(uniqueIdentifier), graphicsDeviceId);
}

}  // namespace engine
