#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/BackendWire.h"

namespace engine {

class LeaderboardStore;

/// The game back-end: device authentication, board reads and score events, as a small JSON
/// API. The server answers HTTP with it and the embedded back-end calls it in-process, so both
/// behave alike. Every request except authentication needs a token this service signed
/// (HMAC-SHA-256 with the configured secret); every refusal is a JSON error
/// {"error": {"code": ..., "message": ...}} with a fitting status, checked before anything is
/// stored. Safe to call from many threads.
///
///   GET  /v1/health
///   POST /v1/auth/device                      {"deviceId": "..."} -> {"userId", "token",
///   "expiresAt"} GET  /v1/leaderboards/CODE/top?count=N    -> {"entries": [...]} GET
///   /v1/leaderboards/CODE/around-me?count=N POST /v1/events                           {"eventKey":
///   "...", "attributes": {...}}
///
/// An entry is {"userId", "rank", "country", "attributes": {NAME: "...", SCORE: N}}.
class LeaderboardService {
 public:
  /// A board and the event that feeds it.
  struct Board {
    std::string shortCode;
    std::string eventKey;
    std::string scoreAttribute;
    std::string nameAttribute;
  };

  struct Config {
    /// Signs the tokens. Required (at least 16 bytes); comes from a setting, never from code.
    std::string secret;
    int64_t tokenTtlSec = 7 * 24 * 3600;
    /// Requests per second (and the burst) that one user may make with a token.
    double userRatePerSec = 10, userBurst = 40;
    /// Authentications per second (and the burst) from one client address.
    double authRatePerSec = 5, authBurst = 30;
    size_t maxBodyBytes = 4096;
    size_t maxNameCodePoints = 32, maxNameBytes = 128;
    int maxCount = 100;
    std::vector<Board> boards{{"HIGH_SCORE_LBA", "SCORE_EVT", "SCORE_ATTR", "NAME_ATTR"}};
    /// Seconds since the epoch; the system clock when unset.
    std::function<int64_t()> clock;
    /// Two-letter country code of a client address ("" when unknown); none when unset.
    std::function<std::string(const std::string& address)> country;
    /// Where failures of the store are reported; called from any thread. None when unset.
    std::function<void(const std::string& line)> log;
  };

  /// Throws std::invalid_argument when the configuration cannot work (no or short secret).
  LeaderboardService(std::shared_ptr<LeaderboardStore> store, Config config);
  ~LeaderboardService();

  WireReply Handle(const WireRequest& request);

  /// The token for a user that expires at `expiresAtSec`, signed with `secret`.
  static std::string SignToken(const std::string& secret, const std::string& userId,
                               int64_t expiresAtSec);
  /// The body of a JSON error reply.
  static std::string ErrorBody(const std::string& code, const std::string& message);

  const Config& config() const { return _config; }
  LeaderboardStore& store() const { return *_store; }

 private:
  class RateLimiter;
  struct Route;

  std::shared_ptr<LeaderboardStore> _store;
  Config _config;
  std::unique_ptr<RateLimiter> _userLimits, _authLimits;
};

}  // namespace engine
