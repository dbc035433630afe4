#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace server {

/// The country of a client address from Debian's GeoIP databases (IPv4 and IPv6). An address
/// the databases do not know (loopback, private ranges) has no country ("").
class GeoIpCountry {
 public:
  static constexpr const char* DEFAULT_V4 = "/usr/share/GeoIP/GeoIP.dat";
  static constexpr const char* DEFAULT_V6 = "/usr/share/GeoIP/GeoIPv6.dat";

  /// Opens the databases (a missing IPv6 one is allowed); false (with `error`) when the IPv4
  /// one cannot be read.
  bool Open(const std::string& v4Path, const std::string& v6Path, std::string& error);
  ~GeoIpCountry();

  /// Two upper-case letters, or "".
  std::string Lookup(const std::string& address);

 private:
  void* _v4 = nullptr;
  void* _v6 = nullptr;
  std::mutex _mutex;
};

}  // namespace server
