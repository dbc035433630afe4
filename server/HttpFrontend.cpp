/*
 * Puts a leaderboard service behind an HTTP or HTTPS server. The constructor picks the server
 * kind, sets its limits and registers one handler that turns each request into a wire request,
 * passes it to the service and copies the reply back. The caller then checks valid, calls Bind and
 * finally Serve, which blocks until Stop. The listening socket is remembered during Bind so that
 * its queue can be enlarged.
 */
#include "server/HttpFrontend.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "engine/services/LeaderboardService.h"

namespace server {

namespace {

// Strips spaces and tabs at both ends; text made only of them becomes empty.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

/// The reason phrase every refusal from the HTTP layer itself carries as JSON.
std::string CodeFor(int status) {
  switch (status) {
    case 400:
      return "bad_request";
    case 404:
      return "not_found";
    case 405:
      return "method_not_allowed";
    case 413:
      return "body_too_large";
    case 414:
      return "uri_too_long";
    case 431:
      return "headers_too_large";
    default:
      return "http_" + std::to_string(status);
  }
}

}  // namespace

HttpFrontend::HttpFrontend(engine::LeaderboardService& service, Settings settings)
    : _service(service), _settings(std::move(settings)) {
  if (!_settings.tlsCert.empty())
    _server =
        std::make_unique<httplib::SSLServer>(_settings.tlsCert.c_str(), _settings.tlsKey.c_str());
  else
    _server = std::make_unique<httplib::Server>();
  httplib::Server& s = *_server;

  int threads = _settings.threads;
  // The library asks for the pool when it starts serving and owns it from then on. A worker stays
  // with a connection for its whole keep-alive, so the thread count limits how many connections
  // are served at once.
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  s.set_tcp_nodelay(true);
  s.set_keep_alive_max_count(static_cast<size_t>(_settings.keepAliveMax));
  s.set_keep_alive_timeout(_settings.keepAliveTimeoutSec);
  s.set_read_timeout(5, 0);
  s.set_write_timeout(5, 0);
  s.set_payload_max_length(_settings.maxBody);
  s.set_socket_options([this](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // This hook sees the descriptor while the library sets the socket up; Bind needs it for its
    // second listen.
    _socket = sock;
  });

  // Runs on the worker threads, several at once, so the service and the access log must cope with
  // concurrent calls.
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    engine::WireRequest w;
    w.method = req.method;
    w.path = req.path;
    for (auto& [k, v] : req.params) w.query.emplace_back(k, v);
    w.body = req.body;
    std::string auth = req.get_header_value("Authorization");
    // The scheme must match exactly, with its space; seven characters are cut off. Any other
    // scheme leaves the token unset.
    if (auth.rfind("Bearer ", 0) == 0) w.bearerToken = Trim(auth.substr(7));
    w.clientAddress = req.remote_addr;
    if (_settings.trustProxy && req.has_header("X-Forwarded-For")) {
      // The last hop is the one our proxy added; earlier ones are the client's own claims.
      std::string chain = req.get_header_value("X-Forwarded-For");
      // A chain of "a, b, c" gives "c"; a single entry has no comma and is taken whole.
      size_t comma = chain.rfind(',');
      w.clientAddress = Trim(comma == std::string::npos ? chain : chain.substr(comma + 1));
    }
    engine::WireReply reply = _service.Handle(w);
    res.status = reply.status;
    if (reply.retryAfterSec > 0) res.set_header("Retry-After", std::to_string(reply.retryAfterSec));
    res.set_content(reply.body, "application/json");
    if (_settings.accessLog)
      _settings.accessLog(w.clientAddress + " " + req.method + " " + req.path + " " +
                          std::to_string(reply.status));
  };
  // One pattern for every path leaves the routing, and the answers for unknown paths, to the
  // service.
  const std::string any = ".*";
  s.Get(any, handle);
  s.Post(any, handle);
  s.Put(any, handle);
  s.Patch(any, handle);
  s.Delete(any, handle);
  s.Options(any, handle);

  // Refusals made by the HTTP layer (oversized bodies, malformed requests) answer in JSON too.
  httplib::Server::HandlerWithResponse onError = [](const httplib::Request&,
                                                    httplib::Response& res) {
    // The library also comes here for error replies from the service. Those already have a body
    // and must pass unchanged.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(
        engine::LeaderboardService::ErrorBody(CodeFor(res.status), "the request was refused"),
        "application/json");
    return httplib::Server::HandlerResponse::Handled;
  };
  s.set_error_handler(onError);
}

HttpFrontend::~HttpFrontend() = default;

// The constructor does not report a bad certificate or key, so this is to be asked before Bind.
bool HttpFrontend::valid(std::string& error) const {
  if (!_server->is_valid()) {
    error = "cannot use the TLS certificate " + _settings.tlsCert + " with key " + _settings.tlsKey;
    return false;
  }
  return true;
}

int HttpFrontend::Bind(const std::string& host, int port) {
  // The two calls answer differently: the first returns the chosen port, the second only success,
  // which is mapped to the port or -1.
  int bound =
      port == 0 ? _server->bind_to_any_port(host) : (_server->bind_to_port(host, port) ? port : -1);
  if (bound <= 0) return -1;
  // The library listens with a backlog of 5: a burst of new games connecting at once would
  // see refused or retried connections. Listening again only raises the queue.
  if (_socket >= 0) ::listen(_socket, 1024);
  return bound;
}

// Needs a successful Bind first, as it only accepts on the socket already bound.
bool HttpFrontend::Serve() {
  return _server->listen_after_bind();
}

void HttpFrontend::Stop() {
  _server->stop();
}

}  // namespace server
