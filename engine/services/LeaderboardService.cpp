/*
 * Serves a leaderboard API: Handle takes a request, routes it by path and turns the outcome,
 * exceptions from the store included, into a JSON reply. A sign-in trades a device id for a signed
 * token that carries the user id and expiry, so no session is kept here. Board reads and score
 * events must present that token, then pass a per-user rate limit before they reach the store. The
 * store and the two rate limiters are the state that requests share.
 */
#include "engine/services/LeaderboardService.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>

#include "engine/services/LeaderboardStore.h"
#include "engine/services/Sha256.h"
#include "engine/ui/Utf8.h"

namespace engine {

using nlohmann::json;

namespace {

// Handle cuts this prefix off with substr(4), so its length and that number must change together.
constexpr const char* API = "/v1/";
// The first part of the signed text, so changing it makes every token already handed out invalid.
constexpr const char* TOKEN_TAG = "qt1";

std::string Hex(const unsigned char* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    s[2 * i] = digits[bytes[i] >> 4];
    s[2 * i + 1] = digits[bytes[i] & 15];
  }
  return s;
}

bool AllOf(const std::string& s, bool (*ok)(char)) {
  for (char c : s)
    if (!ok(c)) return false;
  return true;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLowerHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f');
}
bool IsDeviceChar(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' ||
         c == '.';
}

/// A decimal text of a non-negative 64-bit integer: digits only, no sign, no spaces.
bool ParseScoreText(const std::string& s, int64_t& out) {
  // Nineteen digits stay below 10^19, which fits in 64 unsigned bits, so the sum below cannot
  // wrap; the later check then refuses values above the signed maximum, 9223372036854775807.
  // Leading zeros pass: "007" gives 7.
  if (s.empty() || s.size() > 19 || !AllOf(s, IsDigit)) return false;
  uint64_t v = 0;
  for (char c : s) v = v * 10 + static_cast<uint64_t>(c - '0');
  if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
  out = static_cast<int64_t>(v);
  return true;
}

/// No control characters (C0, DEL, C1): they would let a name break lines in logs and screens.
bool HasControl(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) return true;
    // UTF-8 writes the C1 controls U+0080 to U+009F as 0xC2 followed by 0x80 to 0x9F, so they take
    // a look at two bytes.
    if (c == 0xc2 && i + 1 < s.size()) {
      unsigned char d = static_cast<unsigned char>(s[i + 1]);
      if (d >= 0x80 && d <= 0x9f) return true;
    }
  }
  return false;
}

// What a check hands back when the request must stop; an empty optional means carry on.
struct Refusal {
  int status;
  std::string code, message;
};

WireReply Error(int status, const std::string& code, const std::string& message) {
  return WireReply{status, LeaderboardService::ErrorBody(code, message), 0};
}
WireReply Error(const Refusal& r) {
  return Error(r.status, r.code, r.message);
}
WireReply Ok(const json& body) {
  // The replace handler puts U+FFFD where a stored string is not valid UTF-8; the default handler
  // would throw and lose the whole reply.
  return WireReply{200, body.dump(-1, ' ', false, json::error_handler_t::replace), 0};
}

// The attribute names come from the board's configuration, so a row is read back under the same
// names its score event used.
json EntryJson(const LeaderboardRow& row, const LeaderboardService::Board& board) {
  return json{{"userId", row.userId},
              {"rank", row.rank},
              {"country", row.country},
              {"attributes", {{board.nameAttribute, row.name}, {board.scoreAttribute, row.score}}}};
}

}  // namespace

/// Token buckets per key, in shards so that threads seldom meet on one lock. The table is
/// bounded: when a shard grows past its share, buckets that have refilled are forgotten (they
/// would allow a full burst anyway).
class LeaderboardService::RateLimiter {
 public:
  RateLimiter(double ratePerSec, double burst) : _rate(ratePerSec), _burst(burst) {}

  /// True when the key may make one more request now; else the seconds until it may.
  bool Take(const std::string& key, int& retryAfterSec) {
    using Clock = std::chrono::steady_clock;
    // The steady clock keeps refills right when the system time is changed.
    double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    // A key hashes to the same shard each time, so that shard's lock is enough to guard its
    // bucket.
    Shard& shard = _shards[std::hash<std::string>{}(key) % SHARDS];
    std::lock_guard lock(shard.mutex);
    if (shard.buckets.size() > MAX_KEYS_PER_SHARD) Prune(shard, now);
    // A new key starts with a full burst; for a known key try_emplace leaves the bucket as it is.
    auto [it, added] = shard.buckets.try_emplace(key, Bucket{_burst, now});
    Bucket& b = it->second;
    // Refills for the time since the last call, up to the burst: at 2 per second and a burst of 5,
    // a bucket of 0.5 holds 2.5 after one second.
    b.tokens = std::min(_burst, b.tokens + (now - b.last) * _rate);
    b.last = now;
    if (b.tokens >= 1.0) {
      b.tokens -= 1.0;
      return true;
    }
    // The wait until one whole token is there, rounded up: with 0.25 tokens and 0.5 per second it
    // is 0.75 / 0.5 = 1.5, so 2 seconds. A refused request costs no token.
    retryAfterSec = static_cast<int>(std::ceil((1.0 - b.tokens) / _rate));
    if (retryAfterSec < 1) retryAfterSec = 1;
    return false;
  }

 private:
  static constexpr size_t SHARDS = 16;
  static constexpr size_t MAX_KEYS_PER_SHARD = 1 << 14;
  struct Bucket {
    double tokens, last;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
  };
  // Take calls this with the shard's mutex held. The refill is worked out here because stored
  // token counts are only brought up to date when their key is used.
  void Prune(Shard& shard, double now) {
    std::erase_if(shard.buckets, [&](const auto& kv) {
      return kv.second.tokens + (now - kv.second.last) * _rate >= _burst;
    });
  }
  double _rate, _burst;
  Shard _shards[SHARDS];
};

LeaderboardService::LeaderboardService(std::shared_ptr<LeaderboardStore> store, Config config)
    : _store(std::move(store)), _config(std::move(config)) {
  if (!_store) throw std::invalid_argument("the back-end needs a store");
  if (_config.secret.size() < 16)
    throw std::invalid_argument("the token secret must be at least 16 bytes long");
  // Wall-clock seconds, not steady ones: expiry times are written into tokens and must still mean
  // the same after a restart. A configured clock must count in the same unit as tokenTtlSec.
  if (!_config.clock)
    _config.clock = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  // Separate limits with separate keys: user ids for signed-in requests, client addresses for
  // sign-ins, where no user is known yet.
  _userLimits = std::make_unique<RateLimiter>(_config.userRatePerSec, _config.userBurst);
  _authLimits = std::make_unique<RateLimiter>(_config.authRatePerSec, _config.authBurst);
}

// Defined here because the limiters' unique_ptrs need the complete RateLimiter to destroy it.
LeaderboardService::~LeaderboardService() = default;

std::string LeaderboardService::ErrorBody(const std::string& code, const std::string& message) {
  return json{{"error", {{"code", code}, {"message", message}}}}.dump();
}

std::string LeaderboardService::SignToken(const std::string& secret, const std::string& userId,
                                          int64_t expiresAtSec) {
  // User "ab12" with expiry 5000 gives "qt1.ab12.5000", and the signature follows after another
  // dot. The user id must hold no dot, or CheckToken would split the token wrongly.
  std::string payload = std::string(TOKEN_TAG) + "." + userId + "." + std::to_string(expiresAtSec);
  Sha256::Digest mac = Sha256::Hmac(secret, payload);
  return payload + "." + Hex(mac.data(), mac.size());
}

namespace {

/// The user a token names, once its signature and expiry hold.
std::optional<Refusal> CheckToken(const std::string& token, const std::string& secret, int64_t now,
                                  std::string& userId) {
  if (token.empty()) return Refusal{401, "missing_token", "this request needs a token"};
  Refusal forged{401, "invalid_token", "the token is not valid"};
  // Bounds the work spent on a token before any of it is parsed or hashed.
  if (token.size() > 256) return forged;
  // qt1.<user id>.<expiry>.<signature>
  size_t a = token.find('.'), b = token.find('.', a + 1), c = token.find('.', b + 1);
  // Exactly three dots and the right tag are required. A missing dot makes the later searches
  // start again from 0, but the tests run in order and stop at the first npos, so those results
  // are not used.
  if (a == std::string::npos || b == std::string::npos || c == std::string::npos ||
      token.find('.', c + 1) != std::string::npos || token.compare(0, a, TOKEN_TAG) != 0)
    return forged;
  std::string user = token.substr(a + 1, b - a - 1), expiry = token.substr(b + 1, c - b - 1);
  int64_t expiresAt = 0;
  if (user.empty() || !AllOf(user, IsLowerHex) || !ParseScoreText(expiry, expiresAt)) return forged;
  // The token is built anew from the parsed parts and compared whole. An expiry padded with zeros
  // therefore fails, as signing writes the number without them.
  std::string expected = LeaderboardService::SignToken(secret, user, expiresAt);
  if (!ConstantTimeEqual(expected, token)) return forged;
  // Checked after the signature, so only a token signed with this secret is ever called expired.
  // It is already refused in the second it expires.
  if (expiresAt <= now) return Refusal{401, "token_expired", "the token has expired"};
  userId = user;
  return std::nullopt;
}

std::optional<Refusal> ReadCount(const WireRequest& r, int fallback, int max, int& count) {
  count = fallback;
  for (auto& [k, v] : r.query) {
    if (k != "count") continue;
    int64_t n = 0;
    if (!ParseScoreText(v, n) || n < 1 || n > max)
      return Refusal{400, "invalid_count",
                     "count must be a whole number from 1 to " + std::to_string(max)};
    // Cannot narrow: n has been held between 1 and max, itself an int.
    count = static_cast<int>(n);
  }
  return std::nullopt;
}

}  // namespace

WireReply LeaderboardService::Handle(const WireRequest& r) {
  if (r.path.rfind(API, 0) != 0) return Error(404, "not_found", "no such resource");
  std::string rest = r.path.substr(4);
  auto wrongMethod = [&](const char* allowed) {
    return Error(405, "method_not_allowed", "use " + std::string(allowed) + " here");
  };
  // Applies to every route under the prefix, before any body is parsed.
  if (r.body.size() > _config.maxBodyBytes)
    return Error(
        413, "body_too_large",
        "request bodies are limited to " + std::to_string(_config.maxBodyBytes) + " bytes");

  try {
    if (rest == "health") {
      if (r.method != "GET") return wrongMethod("GET");
      return Ok(json{{"status", "ok"}});
    }

    if (rest == "auth/device") {
      if (r.method != "POST") return wrongMethod("POST");
      int retry = 0;
      // Taken before the body is parsed, so malformed sign-ins use up the allowance too.
      if (!_authLimits->Take(r.clientAddress, retry)) {
        WireReply reply = Error(429, "rate_limited", "too many sign-ins; try again later");
        reply.retryAfterSec = retry;
        return reply;
      }
      // With exceptions turned off, a syntax error comes back as a discarded value and gets a 400
      // instead of reaching the catch blocks as a 500.
      json body = json::parse(r.body, nullptr, false);
      if (body.is_discarded() || !body.is_object())
        return Error(400, "invalid_json", "the body must be a JSON object");
      auto id = body.find("deviceId");
      if (id == body.end() || !id->is_string())
        return Error(400, "invalid_device", "deviceId must be a string");
      std::string device = id->get<std::string>();
      if (device.size() < 16 || device.size() > 128 || !AllOf(device, IsDeviceChar))
        return Error(400, "invalid_device",
                     "deviceId must be 16 to 128 letters, digits, '-', '_' or '.'");
      // Whoever knows a device id signs in as its user, so only its digest is kept.
      std::string hash = Sha256::ToHex(Sha256::Hash("qt-device:" + device));
      unsigned char fresh[12];
      if (!SecureRandomBytes(fresh))
        return Error(500, "internal", "no random bytes for a new user id");
      // The 12 random bytes make a 24-digit candidate id. The token must name the id the store
      // returns, which need not be the candidate.
      std::string userId = _store->FindOrCreateUser(hash, Hex(fresh, sizeof fresh));
      int64_t expiresAt = _config.clock() + _config.tokenTtlSec;
      return Ok(json{{"userId", userId},
                     {"token", SignToken(_config.secret, userId, expiresAt)},
                     {"expiresAt", expiresAt}});
    }

    // Set from the path for reads, but only from the body's eventKey for events, after the token
    // and rate checks.
    const Board* board = nullptr;
    std::string view;
    bool isEvent = rest == "events";
    if (!isEvent) {
      constexpr const char* BOARDS = "leaderboards/";
      size_t slash = rest.rfind('/');
      // The prefix is 13 characters long. In "leaderboards/main/top" the last slash is at 17, so
      // the code is the 4 characters from 13; in "leaderboards/top" it is at 12, which leaves no
      // code and gives a 404.
      if (rest.rfind(BOARDS, 0) != 0 || slash == std::string::npos || slash < 13)
        return Error(404, "not_found", "no such resource");
      std::string code = rest.substr(13, slash - 13);
      view = rest.substr(slash + 1);
      if (view != "top" && view != "around-me") return Error(404, "not_found", "no such resource");
      for (const Board& b : _config.boards)
        if (b.shortCode == code) board = &b;
      if (!board) return Error(404, "unknown_leaderboard", "no leaderboard has that short code");
      if (r.method != "GET") return wrongMethod("GET");
    } else if (r.method != "POST") {
      return wrongMethod("POST");
    }

    std::string userId;
    // Comes before the user limit, so that a bucket is charged only for a user id whose token has
    // been verified.
    if (auto refusal = CheckToken(r.bearerToken, _config.secret, _config.clock(), userId))
      return Error(*refusal);
    int retry = 0;
    if (!_userLimits->Take(userId, retry)) {
      WireReply reply = Error(429, "rate_limited", "too many requests; try again later");
      reply.retryAfterSec = retry;
      return reply;
    }

    if (!isEvent) {
      int count = 0;
      // Without a count, "top" asks for 10 and "around-me" for 1.
      if (auto refusal = ReadCount(r, view == "top" ? 10 : 1, _config.maxCount, count))
        return Error(*refusal);
      json entries = json::array();
      if (view == "top") {
        for (const LeaderboardRow& row : _store->Top(board->shortCode, count))
          entries.push_back(EntryJson(row, *board));
      } else {
        for (const LeaderboardRow& row : _store->Around(board->shortCode, userId, count))
          entries.push_back(EntryJson(row, *board));
      }
      return Ok(json{{"entries", std::move(entries)}});
    }

    json body = json::parse(r.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
      return Error(400, "invalid_json", "the body must be a JSON object");
    auto key = body.find("eventKey");
    if (key == body.end() || !key->is_string())
      return Error(400, "unknown_event", "eventKey must be a string");
    for (const Board& b : _config.boards)
      if (b.eventKey == key->get<std::string>()) board = &b;
    if (!board) return Error(400, "unknown_event", "no event has that key");
    auto attrs = body.find("attributes");
    if (attrs == body.end() || !attrs->is_object())
      return Error(400, "invalid_attributes", "attributes must be an object");
    // Marks the score as not given; accepted scores are never negative, so the check after the
    // loop can tell.
    int64_t score = -1;
    std::string name;
    for (auto& [k, v] : attrs->items()) {
      if (k == board->scoreAttribute) {
        bool ok = false;
        if (v.is_string()) ok = ParseScoreText(v.get<std::string>(), score);
        // The parser stores non-negative whole numbers as unsigned, and those above the signed
        // maximum are refused. A value such as 12.0 is a float, matches none of the accepted forms
        // and leaves ok false.
        if (v.is_number_unsigned() &&
            v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
          score = static_cast<int64_t>(v.get<uint64_t>());
          ok = true;
        }
        if (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= 0) {
          score = v.get<int64_t>();
          ok = true;
        }
        if (!ok)
          return Error(400, "invalid_score",
                       board->scoreAttribute + " must be a whole number from 0 to " +
                           std::to_string(std::numeric_limits<int64_t>::max()));
      } else if (k == board->nameAttribute) {
        if (!v.is_string()) return Error(400, "invalid_name", k + " must be a string");
        name = v.get<std::string>();
        // The order matters: the byte limit bounds the scan, and code points are counted only in
        // text already found valid.
        if (name.size() > _config.maxNameBytes || !Utf8::IsValid(name) ||
            Utf8::Length(name) > _config.maxNameCodePoints || HasControl(name))
          return Error(400, "invalid_name",
                       k + " must be valid UTF-8 text of at most " +
                           std::to_string(_config.maxNameCodePoints) +
                           " characters, without control characters");
      } else {
        return Error(400, "invalid_attributes", "unknown attribute " + k.substr(0, 64));
      }
    }
    // Only the score is required; a missing name goes to the store as an empty string.
    if (score < 0) return Error(400, "invalid_score", board->scoreAttribute + " is missing");
    std::string country = _config.country ? _config.country(r.clientAddress) : std::string();
    _store->SubmitScore(board->shortCode, userId, score, name, country);
    return Ok(json{{"accepted", true}});
  } catch (const StoreError& e) {
    // The reason goes to the log, not to the caller: it may name files and hosts.
    if (_config.log) _config.log(std::string("store failed: ") + e.what());
    // A store failure answers 503, apart from the 500 used for other exceptions, so a caller can
    // tell the two apart.
    return Error(503, "store_unavailable", "the leaderboard store cannot answer right now");
  } catch (const std::exception& e) {
    if (_config.log) _config.log(std::string("request failed: ") + e.what());
    return Error(500, "internal", "the request could not be handled");
  }
}

}  // namespace engine
