#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/services/BackendTransport.h"

namespace engine {

/// The back-end server over HTTP or HTTPS, on one keep-alive connection with TCP_NODELAY (a
/// keep-alive answer otherwise waits for the peer's delayed acknowledgement). Connecting
/// gives up after a few seconds and reading after a few more, so an unreachable or stalled
/// server only ever delays the answer, never the game.
class HttpBackendTransport : public BackendTransport {
 public:
  struct Settings {
    float connectTimeoutSec = 3;
    float readTimeoutSec = 5;
    /// For https: a file of certificates to trust instead of the system's (a private server).
    std::string caFile;
  };

  /// `url` is "http://host[:port][/prefix]" or "https://...". Null (with `error`) when the
  /// address cannot be used.
  static std::unique_ptr<HttpBackendTransport> Make(const std::string& url, Settings settings,
                                                    std::string& error);
  ~HttpBackendTransport() override;

  WireReply Send(const WireRequest& request) override;
  void Cancel() override;
  std::string Describe() const override { return _url; }

  /// The module that holds the connection (cpp-httplib and the TLS library it brings are
  /// opened with it, on the first Make): beside the program, where the install puts it, or
  /// where the build made it, in that order.
  static constexpr const char* MODULE_NAME = "libquarterturn-http.so";
  /// Makes Make look for the module at `path` alone (empty: the usual places); for tests.
  static void SetModulePathForTests(std::string path);

 private:
  HttpBackendTransport() = default;
  std::string _url;
  std::unique_ptr<BackendTransport> _link;
};

}  // namespace engine
