// quarterturn-server: the leaderboard back-end. Device sign-in, board reads and score events as
// a small JSON API over HTTP(S), on a SQLite file or a Redis deployment.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/platform/FileService.h"
#include "engine/services/LeaderboardService.h"
#include "engine/services/SqliteLeaderboardStore.h"
#include "server/GeoIpCountry.h"
#include "server/HttpFrontend.h"
#include "server/RedisLeaderboardStore.h"
#include "server/ServerOptions.h"

namespace {

// Keeps lines whole when several threads log at once, as LogLine is handed to both the service and
// the front end as a callback.
std::mutex g_logMutex;

void LogLine(const std::string& line) {
  std::lock_guard lock(g_logMutex);
  std::fprintf(stderr, "[server] %s\n", line.c_str());
  std::fflush(stderr);
}

// Returns the exit code so that main can report and leave in one statement. Code 2 marks a bad
// command line, secret or store address; the default 1 marks a failure while starting up.
int Fail(const std::string& message, int code = 1) {
  std::fprintf(stderr, "quarterturn-server: %s\n", message.c_str());
  return code;
}

/// The secret from its file or the environment; never a built-in one.
bool ReadSecret(const server::ServerOptions& o, std::string& secret, std::string& error) {
  // The file wins over the environment: when it is named but cannot be read, the variable is not
  // tried.
  if (!o.secretFile.empty()) {
    engine::FileReadResult file =
        engine::FileService::ReadWhole(o.secretFile, engine::FileService::MAX_SETTINGS_BYTES);
    if (!file) {
      error = "cannot read the secret file " + o.secretFile + ": " + file.error;
      return false;
    }
    // Without a newline find gives npos, and substr then takes the whole file. Trailing spaces and
    // carriage returns are cut, so a file with Windows line ends yields the same secret; the value
    // from the environment is used as it is.
    secret = file.data.substr(0, file.data.find('\n'));
    while (!secret.empty() && (secret.back() == '\r' || secret.back() == ' ')) secret.pop_back();
  } else if (const char* env = std::getenv("QT_SERVER_SECRET")) {
    secret = env;
  } else {
    error = "no token secret: give --secret-file FILE or set QT_SERVER_SECRET";
    return false;
  }
  // Measured after the trimming, so padding at the end of the line does not count towards the 16
  // bytes.
  if (secret.size() < 16) {
    error = "the token secret must be at least 16 bytes long";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Signals are taken by one thread, which stops the server; every other thread (the store's
  // among them, made before serving starts) is born with them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed raises SIGPIPE, whose default action ends the
  // process; ignored, the write fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);

  server::ServerOptions o;
  std::string error;
  if (!o.Parse(argc, argv, error)) return Fail(error + " (see --help)", 2);
  if (o.help) {
    std::fputs(server::ServerOptions::Usage().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("quarterturn-server %s\n", QT_VERSION_STRING);
    return 0;
  }

  engine::LeaderboardService::Config config;
  if (!ReadSecret(o, config.secret, error)) return Fail(error, 2);
  config.tokenTtlSec = o.tokenTtlSec;
  config.userRatePerSec = o.rate;
  config.userBurst = o.burst;
  config.authRatePerSec = o.authRate;
  config.authBurst = o.authBurst;
  // Parse keeps maxBody between 64 and 1048576, so the cast cannot meet a negative number. The
  // same limit goes to the front end below.
  config.maxBodyBytes = static_cast<size_t>(o.maxBody);
  config.log = LogLine;

  auto geoip = std::make_shared<server::GeoIpCountry>();
  if (!geoip->Open(o.geoip, o.geoip6, error)) return Fail(error);
  // The lambda holds its own shared_ptr, so the country data lives as long as a copy of the
  // callback does.
  config.country = [geoip](const std::string& address) { return geoip->Lookup(address); };

  std::shared_ptr<engine::LeaderboardStore> store;
  try {
    if (o.store.rfind("sqlite:", 0) == 0) {
      // 7 is the length of "sqlite:"; the rest is the path.
      store = std::make_shared<engine::SqliteLeaderboardStore>(o.store.substr(7),
                                                               o.storeConnections, true);
    } else {
      server::RedisLeaderboardStore::Settings rs;
      if (!server::RedisLeaderboardStore::ParseUrl(o.store, rs, error)) return Fail(error, 2);
      // Set after ParseUrl has filled the settings, so the variable has the last word on the
      // password.
      if (const char* pw = std::getenv("QT_REDIS_PASSWORD")) rs.password = pw;
      rs.connections = o.storeConnections;
      if (!o.readReplica.empty()) {
        // Parsed into separate settings, of which only host and port are copied, so the primary's
        // own address in rs is not overwritten.
        server::RedisLeaderboardStore::Settings replica;
        if (!server::RedisLeaderboardStore::ParseUrl(o.readReplica, replica, error))
          return Fail(error, 2);
        rs.replicaHost = replica.host;
        rs.replicaPort = replica.port;
      }
      store = std::make_shared<server::RedisLeaderboardStore>(rs);
    }
  } catch (const std::exception& e) {
    return Fail(std::string("cannot open the store: ") + e.what());
  }

  // The service is declared before the front end that is built on it, so it is destroyed after it.
  engine::LeaderboardService service(store, config);
  server::HttpFrontend::Settings fs;
  fs.tlsCert = o.tlsCert;
  fs.tlsKey = o.tlsKey;
  fs.threads = o.threads;
  fs.keepAliveMax = o.keepAliveMax;
  fs.keepAliveTimeoutSec = o.keepAliveTimeoutSec;
  fs.maxBody = static_cast<size_t>(o.maxBody);
  fs.trustProxy = o.trustProxy;
  if (o.accessLog) fs.accessLog = LogLine;
  server::HttpFrontend frontend(service, fs);
  if (!frontend.valid(error)) return Fail(error);


  // The result, not o.port, is the port to announce: with port 0 they differ. It is written to the
  // port file only after binding has succeeded, so the file's appearance tells a waiting script
  // that the number is known.
  int port = frontend.Bind(o.host, o.port);
  if (port < 0) return Fail("cannot listen on " + o.host + ":" + std::to_string(o.port));
  if (!o.portFile.empty()) {
    // Written whole and renamed, so a reader never sees half a number.
    engine::FileWriteResult w =
        engine::FileService::ReplaceWhole(o.portFile, std::to_string(port) + "\n");
    if (!w) return Fail(w.error);
  }
  LogLine(std::string("listening on ") + (o.tlsCert.empty() ? "http://" : "https://") + o.host +
          ":" + std::to_string(port) + ", store " + store->Describe() +
          (o.trustProxy ? ", client addresses from X-Forwarded-For" : ""));

  // sigwait takes the signal only because main blocked it before this thread was made. Stop then
  // makes the Serve call below return.
  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    LogLine("stopping");
    frontend.Stop();
  });
  bool served = frontend.Serve();
  // Serve also ends without a signal when listening fails: wake the stopper so it can end.
  pthread_kill(stopper.native_handle(), SIGTERM);
  // Both ways out of Serve pass here. The thread uses `frontend` and `stopSignals` by reference,
  // and destroying a std::thread that was not joined ends the process.
  stopper.join();
  LogLine("stopped");
  return served ? 0 : 1;
}
