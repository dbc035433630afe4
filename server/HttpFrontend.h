#pragma once

#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace engine {
class LeaderboardService;
}

namespace server {

/// The back-end service on HTTP(S) through cpp-httplib: every request of any method goes to
/// the service, which routes it; the frontend adds the client address (the peer, or the last
/// hop of X-Forwarded-For when a proxy is trusted), bounds bodies and keeps connections alive
/// with TCP_NODELAY (otherwise delayed acknowledgements hold each keep-alive answer ~40 ms).
class HttpFrontend {
 public:
  struct Settings {
    std::string tlsCert, tlsKey;  ///< both set: HTTPS
    int threads = 64;
    int keepAliveMax = 10000;
    int keepAliveTimeoutSec = 5;
    size_t maxBody = 4096;
    bool trustProxy = false;
    /// One line per request when set (called from the worker threads).
    std::function<void(const std::string&)> accessLog;
  };

  HttpFrontend(engine::LeaderboardService& service, Settings settings);
  ~HttpFrontend();

  /// False (with `error`) when the certificate or key cannot be used.
  bool valid(std::string& error) const;
  /// Binds; port 0 picks a free one. Returns the port, or -1.
  int Bind(const std::string& host, int port);
  /// Serves until Stop (blocks).
  bool Serve();
  /// From any thread.
  void Stop();

 private:
  engine::LeaderboardService& _service;
  Settings _settings;
  std::unique_ptr<httplib::Server> _server;
  int _socket = -1;
};

}  // namespace server
