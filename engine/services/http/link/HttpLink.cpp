// The HTTP back-end's connection through cpp-httplib, built as a module of its own
// (libquarterturn-http.so) that the game opens only when a back-end address is used: httplib
// brings OpenSSL's TLS library and brotli along, and loading them cost every start about a
// tenth of its time for a back-end most runs never reach.

#include <httplib.h>

#include "engine/services/http/HttpBackendTransport.h"

namespace engine {

namespace {
std::string Why(httplib::Error e) {
  switch (e) {
    case httplib::Error::Connection:
      return "cannot connect";
    case httplib::Error::ConnectionTimeout:
      return "no connection in time";
    case httplib::Error::Read:
      return "no answer in time, or the connection dropped";
    case httplib::Error::Write:
      return "the connection dropped while sending";
    case httplib::Error::SSLConnection:
      return "the secure connection failed";
    case httplib::Error::SSLServerVerification:
      return "the server's certificate is not trusted";
    case httplib::Error::Canceled:
      return "cancelled";
    default:
      return httplib::to_string(e);
  }
}

std::chrono::microseconds Micros(float sec) {
  return std::chrono::microseconds(static_cast<int64_t>(sec * 1e6f));
}
}  // namespace

/// One keep-alive connection to the server's origin; paths are asked below its prefix.
class HttpLink : public BackendTransport {
 public:
  HttpLink(const std::string& origin, std::string prefix)
      : _client(origin), _prefix(std::move(prefix)) {}
  bool valid() const { return _client.is_valid(); }
  httplib::Client& client() { return _client; }

  WireReply Send(const WireRequest& r) override {
    httplib::Headers headers;
    if (!r.bearerToken.empty()) headers.emplace("Authorization", "Bearer " + r.bearerToken);
    std::string path = _prefix + r.path;
    httplib::Params params(r.query.begin(), r.query.end());
    if (r.method != "GET" && r.method != "POST")
      return WireReply{0, "unsupported method " + r.method, 0};
    httplib::Result res = r.method == "GET"
                              ? _client.Get(path, params, headers)
                              : _client.Post(path, headers, r.body, "application/json");
    if (!res) return WireReply{0, Why(res.error()), 0};
    WireReply reply{res->status, res->body, 0};
    if (res->has_header("Retry-After"))
      reply.retryAfterSec = std::atoi(res->get_header_value("Retry-After").c_str());
    return reply;
  }
  void Cancel() override { _client.stop(); }
  std::string Describe() const override { return _prefix; }

 private:
  httplib::Client _client;
  std::string _prefix;
};

}  // namespace engine

extern "C" __attribute__((visibility("default"))) engine::BackendTransport* qt_http_link_open(
    const std::string& origin, const std::string& prefix, bool https,
    const engine::HttpBackendTransport::Settings& settings) {
  auto link = std::make_unique<engine::HttpLink>(origin, prefix);
  if (!link->valid()) return nullptr;
  httplib::Client& c = link->client();
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);
  c.set_connection_timeout(engine::Micros(settings.connectTimeoutSec));
  c.set_read_timeout(engine::Micros(settings.readTimeoutSec));
  c.set_write_timeout(engine::Micros(settings.readTimeoutSec));
  c.set_follow_location(false);
  if (!settings.caFile.empty()) c.set_ca_cert_path(settings.caFile.c_str());
  if (https) c.enable_server_certificate_verification(true);
  return link.release();
}
