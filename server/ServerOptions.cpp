/*
 * Turns the command line into a ServerOptions and holds the matching help text. Parse walks the
 * arguments once, writing each accepted value straight into its field, so an option that is not
 * given keeps its default from the header and a repeated one ends with its last value. Numbers go
 * through two strict helpers that write their result only on success. Rules that join two options
 * wait until the walk is over, so the order of the options does not matter. The first error ends
 * the parse, and fields set before it stay set.
 */
#include "server/ServerOptions.h"

#include <cerrno>
#include <cstdlib>

namespace server {

namespace {
// Accepts a whole decimal number within lo..hi and leaves `out` alone otherwise. The empty string
// needs its own test, because strtol would return 0 with nothing left over. `*end` catches
// trailing text, as in "12x", and errno catches overflow, where strtol returns a clamped value;
// strtol never clears errno, so it is zeroed first.
bool ToLong(const std::string& s, long lo, long hi, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}
// The range test is written as a negation so that NaN, which fails both comparisons, is refused;
// "inf" fails against the finite upper bounds used here.
bool ToDouble(const std::string& s, double lo, double hi, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(s.c_str(), &end);
  if (errno || *end || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}
}  // namespace

// The defaults are spelled out in the text, not read from the fields, so a changed initializer in
// ServerOptions needs the same change here.
std::string ServerOptions::Usage() {
  return "usage: quarterturn-server [options]\n"
         "  --listen HOST:PORT        address to serve (default 127.0.0.1:8080; port 0 picks one)\n"
         "  --port-file FILE          write the port in use to FILE once listening\n"
         "  --store LOCATION          sqlite:PATH (default sqlite:quarterturn-board.db)\n"
         "                            or redis://HOST:PORT[/DB] (password: $QT_REDIS_PASSWORD)\n"
         "  --read-replica URL        with a Redis store: redis://HOST:PORT of a replica that\n"
         "                            serves the board reads (writes go to the primary)\n"
         "  --secret-file FILE        the token signing secret (its first line, 16 bytes or\n"
         "                            more); else $QT_SERVER_SECRET. Required.\n"
         "  --token-ttl SEC           lifetime of a sign-in token (default 604800)\n"
         "  --trust-proxy             take the client address from X-Forwarded-For (only\n"
         "                            behind a proxy that sets it)\n"
         "  --geoip FILE              IPv4 country database (default /usr/share/GeoIP/GeoIP.dat)\n"
         "  --geoip6 FILE             IPv6 country database (default .../GeoIPv6.dat)\n"
         "  --tls-cert FILE --tls-key FILE   serve HTTPS with this certificate and key\n"
         "  --threads N               worker threads; each open keep-alive connection holds\n"
         "                            one (default 64)\n"
         "  --keep-alive-max N        requests per keep-alive connection (default 10000)\n"
         "  --keep-alive-timeout SEC  idle time before a keep-alive connection closes (default 5)\n"
         "  --rate N --burst N        requests per second (and burst) per user (default 10, 40)\n"
         "  --auth-rate N --auth-burst N   sign-ins per second (and burst) per client address\n"
         "                            (default 5, 30)\n"
         "  --store-connections N     connections to the store (default 16)\n"
         "  --max-body BYTES          largest request body (default 4096)\n"
         "  --access-log              one log line per request\n"
         "  --help, --version\n";
}

// Returns true for --help and --version as well, only setting their flags; the caller has to look
// at these before it uses the rest.
bool ServerOptions::Parse(int argc, char** argv, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string v;
    // Moves `i` on to the option's value, so the loop does not read that value as an option. The
    // next argument is taken whatever it looks like, even when it begins with "--".
    auto value = [&]() {
      if (i + 1 >= argc) {
        error = "option " + a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    auto bad = [&](const std::string& hint) {
      error = "bad value for " + a + ": " + v + (hint.empty() ? "" : " (" + hint + ")");
      return false;
    };
    long n = 0;
    if (a == "--help" || a == "-h") {
      // Parsing goes on after the flag, so "--help --nonsense" is still reported as an unknown
      // option.
      help = true;
    } else if (a == "--version") {
      version = true;
    } else if (a == "--trust-proxy") {
      trustProxy = true;
    } else if (a == "--access-log") {
      accessLog = true;
    } else if (a == "--listen") {
      if (!value()) return false;
      // The last colon splits host from port, since an IPv6 address has colons of its own:
      // "[::1]:8080" splits at index 5 into "[::1]" and "8080", and the brackets are then dropped
      // to leave "::1". An empty host is refused by colon == 0, and an empty port by ToLong.
      size_t colon = v.rfind(':');
      if (colon == std::string::npos || colon == 0 || !ToLong(v.substr(colon + 1), 0, 65535, n))
        return bad("HOST:PORT");
      host = v.substr(0, colon);
      if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
      port = static_cast<int>(n);
    } else if (a == "--port-file") {
      if (!value()) return false;
      portFile = v;
    } else if (a == "--store") {
      if (!value()) return false;
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // main relies on it: a store that is not sqlite: is taken there to be Redis.
      if (v.rfind("sqlite:", 0) != 0 && v.rfind("redis://", 0) != 0)
        return bad("sqlite:PATH or redis://HOST:PORT");
      store = v;
    } else if (a == "--read-replica") {
      if (!value()) return false;
      if (v.rfind("redis://", 0) != 0) return bad("redis://HOST:PORT");
      readReplica = v;
    } else if (a == "--secret-file") {
      if (!value()) return false;
      secretFile = v;
    } else if (a == "--token-ttl") {
      if (!value()) return false;
      if (!ToLong(v, 60, 365L * 24 * 3600, tokenTtlSec)) return bad("60 to 31536000");
    } else if (a == "--geoip") {
      if (!value()) return false;
      geoip = v;
    } else if (a == "--geoip6") {
      if (!value()) return false;
      geoip6 = v;
    } else if (a == "--tls-cert") {
      if (!value()) return false;
      tlsCert = v;
    } else if (a == "--tls-key") {
      if (!value()) return false;
      tlsKey = v;
    } else if (a == "--threads" || a == "--keep-alive-max" || a == "--keep-alive-timeout" ||
               a == "--store-connections") {
      if (!value()) return false;
      if (!ToLong(v, 1, 100000, n)) return bad("1 to 100000");
      // Picks the field by reference. The last branch takes whatever name is left, so an option
      // added to the condition above needs its own case here too. The limit of 100000 makes the
      // narrowing to int lossless.
      int& field = a == "--threads"              ? threads
                   : a == "--keep-alive-max"     ? keepAliveMax
                   : a == "--keep-alive-timeout" ? keepAliveTimeoutSec
                                                 : storeConnections;
      field = static_cast<int>(n);
    } else if (a == "--max-body") {
      if (!value()) return false;
      if (!ToLong(v, 64, 1 << 20, maxBody)) return bad("64 to 1048576");
    } else if (a == "--rate" || a == "--burst" || a == "--auth-rate" || a == "--auth-burst") {
      if (!value()) return false;
      double d = 0;
      // The lower bound of 0.01 permits slow rates, one request in 100 seconds; the two bursts
      // have a stricter minimum, tested after the loop.
      if (!ToDouble(v, 0.01, 1e9, d)) return bad("a positive number");
      (a == "--rate"        ? rate
       : a == "--burst"     ? burst
       : a == "--auth-rate" ? authRate
                            : authBurst) = d;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  // True when exactly one of the two is given.
  if (tlsCert.empty() != tlsKey.empty()) {
    error = "--tls-cert and --tls-key go together";
    return false;
  }
  if (!readReplica.empty() && store.rfind("redis://", 0) != 0) {
    error = "--read-replica needs a Redis store";
    return false;
  }
  // A burst of 0.5 passes the range check above but is stopped here.
  if (burst < 1 || authBurst < 1) {
    error = "a burst must allow at least one request";
    return false;
  }
  return true;
}

}  // namespace server
