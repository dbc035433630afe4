/*
 * Answers back-end requests inside the process by handing them to a LeaderboardService over a
 * SQLite store in the data folder. The first Send reads or makes the token secret, takes the
 * country from the locale and opens the store; later calls reuse the service built then. A failed
 * opening is remembered and answered with status 0.
 */
#include "engine/services/EmbeddedBackendTransport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/platform/FileService.h"
#include "engine/services/LeaderboardService.h"
#include "engine/services/Sha256.h"
#include "engine/services/SqliteLeaderboardStore.h"

namespace engine {

namespace {

/// The player's country from the locale's territory ("en_GB.UTF-8" gives "GB"): the embedded
/// board has no network address to look up.
std::string LocaleCountry() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string s = v;
    size_t u = s.find('_');
    // Two characters must follow the underscore: "en_GB" has it at 2 and a length of 5, which just
    // fits. The first variable that is set decides, so "C" in LC_ALL gives no country even when
    // LANG names one.
    if (u == std::string::npos || u + 3 > s.size()) return "";
    std::string c = s.substr(u + 1, 2);
    if (c[0] >= 'A' && c[0] <= 'Z' && c[1] >= 'A' && c[1] <= 'Z') return c;
    return "";
  }
  return "";
}

}  // namespace

EmbeddedBackendTransport::EmbeddedBackendTransport(std::string dataFolder)
    : _folder(std::move(dataFolder)) {}

EmbeddedBackendTransport::~EmbeddedBackendTransport() = default;

std::string EmbeddedBackendTransport::LoadOrMakeSecret(const std::string& folder,
                                                       std::string& error) {
  std::string path = folder + "/" + SECRET_FILE;
  {
    FileReadResult file = FileService::ReadWhole(path, FileService::MAX_SETTINGS_BYTES);
    std::string s = file.data.substr(0, file.data.find('\n'));
    // A first line under 32 characters counts as no secret, and a new one of 64 hex digits takes
    // its place.
    if (file && s.size() >= 32) return s;
  }
  unsigned char bytes[32];
  if (!SecureRandomBytes(bytes)) {
    error = "no random bytes for the back-end secret";
    return "";
  }
  static const char* digits = "0123456789abcdef";
  std::string secret;
  for (unsigned char b : bytes) {
    secret += digits[b >> 4];
    secret += digits[b & 15];
  }
  // Written whole under a temporary name and renamed, owner-only from the start.
  FileWriteResult written = FileService::ReplaceWhole(path, secret + "\n");
  if (!written) {
    error = written.error;
    return "";
  }
  return secret;
}

WireReply EmbeddedBackendTransport::Send(const WireRequest& request) {
  {
    std::lock_guard lock(_mutex);
    // Whichever of _service and _openError gets set here stays set, so a failed opening is not
    // tried again by this object.
    if (!_service && _openError.empty()) {
      try {
        std::string error;
        std::string secret = LoadOrMakeSecret(_folder, error);
        if (secret.empty()) throw StoreError(error);
        LeaderboardService::Config config;
        config.secret = secret;
        std::string country = LocaleCountry();
        config.country = [country](const std::string&) { return country; };
        auto store = std::make_shared<SqliteLeaderboardStore>(_folder + "/" + STORE_FILE, 2);
        _service = std::make_unique<LeaderboardService>(std::move(store), std::move(config));
      } catch (const std::exception& e) {
        _openError = e.what();
      }
    }
    if (!_service) return WireReply{0, "embedded board unavailable: " + _openError, 0};
  }
  WireRequest local = request;
  // The service limits sign-ins by client address, so all sign-ins through this transport share
  // one bucket.
  local.clientAddress = "local";
  // Runs outside the lock, so requests from several threads can overlap; _service does not change
  // once set.
  return _service->Handle(local);
}

}  // namespace engine
