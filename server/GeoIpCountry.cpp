#include "server/GeoIpCountry.h"

#include <GeoIP.h>

namespace server {

bool GeoIpCountry::Open(const std::string& v4Path, const std::string& v6Path, std::string& error) {
  // Loaded whole into memory: lookups then never touch the disk.
  _v4 = GeoIP_open(v4Path.c_str(), GEOIP_MEMORY_CACHE | GEOIP_SILENCE);
  if (!_v4) {
    error = "cannot read the GeoIP database " + v4Path;
    return false;
  }
  if (!v6Path.empty()) _v6 = GeoIP_open(v6Path.c_str(), GEOIP_MEMORY_CACHE | GEOIP_SILENCE);
  return true;
}

GeoIpCountry::~GeoIpCountry() {
  if (_v4) GeoIP_delete(static_cast<GeoIP*>(_v4));
  if (_v6) GeoIP_delete(static_cast<GeoIP*>(_v6));
}

std::string GeoIpCountry::Lookup(const std::string& address) {
  if (address.empty() || !_v4) return "";
  // The library keeps per-handle state between calls.
  std::lock_guard lock(_mutex);
  const char* code = nullptr;
  if (address.find(':') != std::string::npos) {
    const std::string mapped = "::ffff:";
    if (address.rfind(mapped, 0) == 0)
      code = GeoIP_country_code_by_addr(static_cast<GeoIP*>(_v4), address.c_str() + mapped.size());
    else if (_v6)
      code = GeoIP_country_code_by_addr_v6(static_cast<GeoIP*>(_v6), address.c_str());
  } else {
    code = GeoIP_country_code_by_addr(static_cast<GeoIP*>(_v4), address.c_str());
  }
  if (!code || code[0] == '\0' || code[1] == '\0' || code[2] != '\0') return "";
  std::string c = code;
  // The databases use "A1"/"A2"/"AP"/"EU" for proxies, satellites and regions: not countries.
  if (c == "A1" || c == "A2" || c == "AP" || c == "EU" || c == "--") return "";
  return c;
}

}  // namespace server
