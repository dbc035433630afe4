#include "engine/services/http/HttpBackendTransport.h"

#include <httplib.h>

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

std::unique_ptr<HttpBackendTransport> HttpBackendTransport::Make(const std::string& url,
                                                                 Settings settings,
                                                                 std::string& error) {
  size_t scheme = url.find("://");
  std::string kind = scheme == std::string::npos ? "" : url.substr(0, scheme);
  if (kind != "http" && kind != "https") {
    error = "the back-end address must start with http:// or https://: " + url;
    return nullptr;
  }
  size_t slash = url.find('/', scheme + 3);
  std::string origin = url.substr(0, slash);
  std::string prefix = slash == std::string::npos ? "" : url.substr(slash);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  if (origin.size() <= scheme + 3) {
    error = "the back-end address has no host: " + url;
    return nullptr;
  }
  std::unique_ptr<HttpBackendTransport> t(new HttpBackendTransport());
  t->_url = url;
  t->_prefix = prefix;
  t->_client = std::make_unique<httplib::Client>(origin);
  if (!t->_client->is_valid()) {
    error = "cannot use the back-end address " + url;
    return nullptr;
  }
  httplib::Client& c = *t->_client;
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);
  c.set_connection_timeout(Micros(settings.connectTimeoutSec));
  c.set_read_timeout(Micros(settings.readTimeoutSec));
  c.set_write_timeout(Micros(settings.readTimeoutSec));
  c.set_follow_location(false);
  if (!settings.caFile.empty()) c.set_ca_cert_path(settings.caFile.c_str());
  if (kind == "https") c.enable_server_certificate_verification(true);
  return t;
}

HttpBackendTransport::~HttpBackendTransport() = default;

WireReply HttpBackendTransport::Send(const WireRequest& r) {
  httplib::Headers headers;
  if (!r.bearerToken.empty()) headers.emplace("Authorization", "Bearer " + r.bearerToken);
  std::string path = _prefix + r.path;
  httplib::Params params(r.query.begin(), r.query.end());
  if (r.method != "GET" && r.method != "POST")
    return WireReply{0, "unsupported method " + r.method, 0};
  httplib::Result res = r.method == "GET"
                            ? _client->Get(path, params, headers)
                            : _client->Post(path, headers, r.body, "application/json");
  if (!res) return WireReply{0, Why(res.error()), 0};
  WireReply reply{res->status, res->body, 0};
  if (res->has_header("Retry-After"))
    reply.retryAfterSec = std::atoi(res->get_header_value("Retry-After").c_str());
  return reply;
}

void HttpBackendTransport::Cancel() {
  _client->stop();
}

}  // namespace engine
