#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

/// One request of the back-end's JSON API, as a transport carries it: over HTTP to the server,
/// or straight into the service in the same process.
struct WireRequest {
  std::string method;  ///< "GET", "POST", ...
  std::string path;    ///< "/v1/leaderboards/HIGH_SCORE_LBA/top"
  std::vector<std::pair<std::string, std::string>> query;
  std::string body;
  std::string bearerToken;    ///< empty when the request carries none
  std::string clientAddress;  ///< the peer's address as the server sees it
};

/// The answer. Status 0 means no answer arrived at all (no connection, time-out); `body` then
/// says why in plain words.
struct WireReply {
  int status = 0;
  std::string body;
  int retryAfterSec = 0;  ///< with 429: when the caller may try again
};

}  // namespace engine
