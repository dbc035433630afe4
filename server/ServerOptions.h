#pragma once

#include <string>

namespace server {

/// The server's command line.
struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  ///< 0 picks a free port (see portFile)
  std::string portFile;
  std::string store = "sqlite:quarterturn-board.db";
  std::string readReplica;  ///< redis://HOST:PORT of a replica for board reads
  std::string secretFile;   ///< else $QT_SERVER_SECRET
  long tokenTtlSec = 7 * 24 * 3600;
  bool trustProxy = false;
  std::string geoip = "/usr/share/GeoIP/GeoIP.dat";
  std::string geoip6 = "/usr/share/GeoIP/GeoIPv6.dat";
  std::string tlsCert, tlsKey;
  int threads = 64;
  int keepAliveMax = 10000;
  int keepAliveTimeoutSec = 5;
  double rate = 10, burst = 40;
  double authRate = 5, authBurst = 30;
  int storeConnections = 16;
  long maxBody = 4096;
  bool accessLog = false;
  bool help = false, version = false;

  /// False with a one-line reason in `error` on a bad option.
  bool Parse(int argc, char** argv, std::string& error);
  static std::string Usage();
};

}  // namespace server
