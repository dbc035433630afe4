/*
 * Keeps each board in Redis as a sorted set for the order and three hashes for exact score, name
 * and country, with separate keys that map devices to users. Public calls borrow a blocking
 * connection through a Lease, which waits for a free one and returns it at the end of its scope.
 * Writes use the primary pool; board reads use the pool that Readers gives. Connections open at
 * their first command, and one that fails is dropped and opened again by the next command, while
 * the failure reaches the caller as a StoreError.
 */
#include "server/RedisLeaderboardStore.h"

#include <hiredis/hiredis.h>

#include <cstdio>
#include <cstdlib>

namespace server {

using engine::LeaderboardRow;
using engine::StoreError;

namespace {

// Keeps the best exact score (compared as decimal text: a longer number is larger) and only
// then raises the rank; the name and country always follow the upload.
// KEYS: rank zset, score hash, name hash, country hash.
// ARGV: user id, score as decimal text, score as a double, name, country.
const char* SUBMIT_SCRIPT = R"(
local cur = redis.call('HGET', KEYS[2], ARGV[1])
local s = ARGV[2]
if (not cur) or (#s > #cur) or (#s == #cur and s > cur) then
  redis.call('HSET', KEYS[2], ARGV[1], s)
  redis.call('ZADD', KEYS[1], 'GT', ARGV[3], ARGV[1])
end
redis.call('HSET', KEYS[3], ARGV[1], ARGV[4])
redis.call('HSET', KEYS[4], ARGV[1], ARGV[5])
return 1
)";

struct ReplyDeleter {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// A nil answer, such as a missing key or hash field, becomes an empty string. The length is passed
// along, so zero bytes inside a value survive.
std::string Str(const redisReply* r) {
  if (!r || (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS)) return "";
  return std::string(r->str, r->len);
}

}  // namespace

/// One connection with its loaded upload script.
class RedisLeaderboardStore::Connection {
 public:
  explicit Connection(const Settings& s) : _s(s) {}
  ~Connection() { Drop(); }

  /// Sends one command and waits for its answer; an error answer throws.
  Reply Command(const std::vector<std::string>& args) {
    // Right only when no queued answers are outstanding, because Take returns the oldest one.
    Append(args);
    return Take();
  }
  /// Queues a command; answers come back in order from Take.
  void Append(const std::vector<std::string>& args) {
    Connect();
    // The lengths let arguments hold any bytes. The pointers need to live only for this call,
    // since hiredis copies the formatted command into its output buffer.
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const std::string& a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    if (redisAppendCommandArgv(_ctx, static_cast<int>(args.size()), argv.data(), lens.data()) !=
        REDIS_OK)
      Fail("cannot queue a command");
  }
  Reply Take() {
    void* raw = nullptr;
    // Sends whatever is still queued and then blocks until one answer has arrived or the timeout
    // passes.
    if (redisGetReply(_ctx, &raw) != REDIS_OK || !raw) Fail("no answer");
    Reply r(static_cast<redisReply*>(raw));
    if (r->type == REDIS_REPLY_ERROR) {
      // Answers to the rest of a pipeline may still be on their way: start afresh.
      Drop();
      // The reply owns its text, so it can still be read after the connection is gone.
      throw StoreError("redis: " + std::string(r->str, r->len));
    }
    return r;
  }

  /// The upload script by its digest, falling back to sending it whole when this node has
  /// not loaded it.
  Reply RunSubmit(const std::vector<std::string>& keysAndArgs) {
    // Must come before the digest check: a new connection clears the digest, and the script is
    // then loaded again.
    Connect();
    // Loaded on first use, on the primary only (read connections never need it).
    if (_scriptSha.empty()) _scriptSha = Str(Command({"SCRIPT", "LOAD", SUBMIT_SCRIPT}).get());
    // The "4" tells Redis that the next four arguments are keys; the rest reach the script as
    // ARGV.
    std::vector<std::string> args{"EVALSHA", _scriptSha, "4"};
    args.insert(args.end(), keysAndArgs.begin(), keysAndArgs.end());
    Append(args);
    void* raw = nullptr;
    // Read here and not through Take, which would drop the connection and throw on the NOSCRIPT
    // answer that has to be handled below.
    if (redisGetReply(_ctx, &raw) != REDIS_OK || !raw) Fail("no answer");
    Reply r(static_cast<redisReply*>(raw));
    if (r->type == REDIS_REPLY_ERROR && std::string(r->str, r->len).rfind("NOSCRIPT", 0) == 0) {
      // EVAL takes the same arguments with the script text in place of the digest. It also caches
      // the script on the server, so the next EVALSHA finds it.
      args[0] = "EVAL";
      args[1] = SUBMIT_SCRIPT;
      return Command(args);
    }
    // Nothing else is queued at this point, so the connection stays usable and is kept.
    if (r->type == REDIS_REPLY_ERROR) throw StoreError("redis: " + std::string(r->str, r->len));
    return r;
  }

 private:
  void Connect() {
    if (_ctx) return;
    // Splits the seconds into whole and micro parts: 2.5 becomes 2 s and 500000 µs.
    timeval tv{static_cast<time_t>(_s.timeoutSec),
               static_cast<suseconds_t>((_s.timeoutSec - static_cast<int>(_s.timeoutSec)) * 1e6f)};
    _ctx = redisConnectWithTimeout(_s.host.c_str(), _s.port, tv);
    if (!_ctx || _ctx->err) Fail("cannot connect");
    redisSetTimeout(_ctx, tv);
    redisEnableKeepAlive(_ctx);
    // These commands call Connect again, which returns at once because the context is already set.
    // The password goes first, as a protected server refuses other commands until then.
    if (!_s.password.empty()) Command({"AUTH", _s.password});
    if (_s.database != 0) Command({"SELECT", std::to_string(_s.database)});
    _scriptSha.clear();
  }
  [[noreturn]] void Fail(const std::string& what) {
    // Copied before Drop, which frees the context that holds the text.
    std::string why = _ctx && _ctx->errstr[0] ? _ctx->errstr : "";
    Drop();
    throw StoreError("redis " + _s.host + ":" + std::to_string(_s.port) + ": " + what +
                     (why.empty() ? "" : " (" + why + ")"));
  }
  void Drop() {
    if (_ctx) redisFree(_ctx);
    _ctx = nullptr;
  }

  // Refers to the pool's settings, which must outlive the connection.
  const Settings& _s;
  redisContext* _ctx = nullptr;
  std::string _scriptSha;
};

// Lends one connection to one scope, so that no other thread can mix its commands into a pipeline
// under way.
class RedisLeaderboardStore::Lease {
 public:
  explicit Lease(Pool& pool) : _pool(pool) {
    std::unique_lock lock(pool.mutex);
    // Waits without a time limit. Code that holds a lease must not take another from the same
    // pool: with a single connection it would wait for itself.
    pool.freed.wait(lock, [&] { return !pool.free.empty(); });
    _c = pool.free.back();
    pool.free.pop_back();
  }
  ~Lease() {
    {
      std::lock_guard lock(_pool.mutex);
      _pool.free.push_back(_c);
    }
    // Signalled after the lock is released, so the woken thread can take the mutex straight away.
    _pool.freed.notify_one();
  }
  Connection& operator*() const { return *_c; }

 private:
  Pool& _pool;
  Connection* _c;
};

namespace {
struct BoardKeys {
  std::string rank, score, name, country;
};
BoardKeys KeysOf(const std::string& prefix, const std::string& board) {
  // The braces are the hash tag: every key of one board lives in one cluster slot.
  std::string base = prefix + ":{board:" + board + "}:";
  // Prefix "p" and board "week" give "p:{board:week}:rank" and so on. The upload script touches
  // all four keys, which a cluster permits only within one slot.
  return {base + "rank", base + "score", base + "name", base + "country"};
}
}  // namespace

// The port and database are optional and keep the values already in the settings when absent. On
// failure the settings may be partly changed.
bool RedisLeaderboardStore::ParseUrl(const std::string& url, Settings& s, std::string& error) {
  const std::string scheme = "redis://";
  if (url.rfind(scheme, 0) != 0) {
    error = "a Redis store is given as redis://host:port[/db]: " + url;
    return false;
  }
  std::string rest = url.substr(scheme.size());
  if (rest.find('@') != std::string::npos) {
    // Unlike the other messages this one does not repeat the address, so a password in it is not
    // shown.
    error = "give the Redis password with QT_REDIS_PASSWORD, not in the address";
    return false;
  }
  size_t slash = rest.find('/');
  std::string hostPort = rest.substr(0, slash);
  if (slash != std::string::npos) {
    std::string db = rest.substr(slash + 1);
    char* end = nullptr;
    long n = std::strtol(db.c_str(), &end, 10);
    // The empty test is needed because strtol reads an empty text as 0 and would accept a bare
    // trailing slash as database 0.
    if (db.empty() || *end || n < 0 || n > 1000) {
      error = "bad Redis database number in " + url;
      return false;
    }
    s.database = static_cast<int>(n);
  }
  size_t colon = hostPort.rfind(':');
  s.host = hostPort.substr(0, colon);
  if (colon != std::string::npos) {
    char* end = nullptr;
    long p = std::strtol(hostPort.c_str() + colon + 1, &end, 10);
    // An empty port also parses as 0 and is refused by the lower bound.
    if (*end || p < 1 || p > 65535) {
      error = "bad Redis port in " + url;
      return false;
    }
    s.port = static_cast<int>(p);
  }
  if (s.host.empty()) {
    error = "no Redis host in " + url;
    return false;
  }
  return true;
}

RedisLeaderboardStore::RedisLeaderboardStore(Settings settings) : _settings(std::move(settings)) {
  // With no connection in the pool, the first Lease would wait forever.
  if (_settings.connections < 1) _settings.connections = 1;
  auto fill = [&](Pool& pool, Settings s) {
    // Stored before the connections are made, since each keeps a reference to this copy.
    pool.settings = std::move(s);
    for (int i = 0; i < pool.settings.connections; ++i) {
      pool.all.push_back(std::make_unique<Connection>(pool.settings));
      pool.free.push_back(pool.all.back().get());
    }
    // Only this one connection is opened now. If the server cannot be reached or refuses the
    // login, the constructor throws.
    Lease c(pool);
    (*c).Command({"PING"});
  };
  fill(_primary, _settings);
  if (!_settings.replicaHost.empty()) {
    // The replica takes over everything but host and port, including password, database and pool
    // size.
    Settings r = _settings;
    r.host = _settings.replicaHost;
    r.port = _settings.replicaPort;
    _replica = std::make_unique<Pool>();
    fill(*_replica, r);
  }
}

RedisLeaderboardStore::~RedisLeaderboardStore() = default;

std::string RedisLeaderboardStore::Describe() const {
  return "redis " + _settings.host + ":" + std::to_string(_settings.port) + "/" +
         std::to_string(_settings.database) +
         (_replica ? ", reads from " + _settings.replicaHost + ":" +
                         std::to_string(_settings.replicaPort)
                   : "");
}

std::string RedisLeaderboardStore::FindOrCreateUser(const std::string& deviceHash,
                                                    const std::string& newUserId) {
  // SET with NX writes only when the device has no user yet, and GET then returns whichever id is
  // stored. Two first calls racing for one device therefore end with the same id. Both commands
  // travel in one round trip.
  Lease c(_primary);
  std::string key = _settings.keyPrefix + ":device:" + deviceHash;
  (*c).Append({"SET", key, newUserId, "NX"});
  (*c).Append({"GET", key});
  (*c).Take();
  std::string id = Str((*c).Take().get());
  if (id.empty()) throw StoreError("redis: device key vanished");
  return id;
}

void RedisLeaderboardStore::SubmitScore(const std::string& board, const std::string& userId,
                                        int64_t score, const std::string& name,
                                        const std::string& country) {
  BoardKeys k = KeysOf(_settings.keyPrefix, board);
  char asDouble[40];
  // Seventeen digits reproduce a double exactly, but a double cannot hold every large score:
  // 9007199254740993 is ranked as 9007199254740992. The hash keeps the exact text.
  std::snprintf(asDouble, sizeof asDouble, "%.17g", static_cast<double>(score));
  Lease c(_primary);
  (*c).RunSubmit(
      {k.rank, k.score, k.name, k.country, userId, std::to_string(score), asDouble, name, country});
}

std::vector<LeaderboardRow> RedisLeaderboardStore::Rows(Connection& c, const std::string& board,
                                                        int64_t first, int64_t last) {
  BoardKeys k = KeysOf(_settings.keyPrefix, board);
  Reply members = c.Command({"ZREVRANGE", k.rank, std::to_string(first), std::to_string(last)});
  std::vector<LeaderboardRow> rows;
  // An empty range ends here, because HMGET without fields is an error.
  if (members->type != REDIS_REPLY_ARRAY || members->elements == 0) return rows;
  std::vector<std::string> ids;
  for (size_t i = 0; i < members->elements; ++i) ids.push_back(Str(members->element[i]));
  for (const std::string* key : {&k.score, &k.name, &k.country}) {
    std::vector<std::string> args{"HMGET", *key};
    args.insert(args.end(), ids.begin(), ids.end());
    c.Append(args);
  }
  // The answers are taken left to right in the order the hashes were queued; changing one order
  // without the other would mix up the columns.
  Reply scores = c.Take(), names = c.Take(), countries = c.Take();
  for (size_t i = 0; i < ids.size(); ++i) {
    LeaderboardRow row;
    row.userId = ids[i];
    // Redis counts from 0 and rows from 1: with first at 10, the first row has rank 11.
    row.rank = first + static_cast<int64_t>(i) + 1;
    if (i < scores->elements)
      row.score = std::strtoll(Str(scores->element[i]).c_str(), nullptr, 10);
    if (i < names->elements) row.name = Str(names->element[i]);
    if (i < countries->elements) row.country = Str(countries->element[i]);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<LeaderboardRow> RedisLeaderboardStore::Top(const std::string& board, int count) {
  Lease c(Readers());
  // Both ends of the range are included, so a count of 10 asks for 0 to 9.
  return Rows(*c, board, 0, count - 1);
}

std::optional<LeaderboardRow> RedisLeaderboardStore::Entry(const std::string& board,
                                                           const std::string& userId) {
  BoardKeys k = KeysOf(_settings.keyPrefix, board);
  Lease c(Readers());
  Reply rank = (*c).Command({"ZREVRANK", k.rank, userId});
  // Redis answers nil, not a number, for a user who is not on the board.
  if (rank->type != REDIS_REPLY_INTEGER) return std::nullopt;
  std::vector<LeaderboardRow> rows = Rows(*c, board, rank->integer, rank->integer);
  // Another upload may shift the ranks between the two commands, so the row found there can belong
  // to someone else.
  if (rows.empty() || rows[0].userId != userId) return std::nullopt;
  return rows[0];
}

std::vector<LeaderboardRow> RedisLeaderboardStore::Around(const std::string& board,
                                                          const std::string& userId, int count) {
  BoardKeys k = KeysOf(_settings.keyPrefix, board);
  Lease c(Readers());
  Reply rank = (*c).Command({"ZREVRANK", k.rank, userId});
  if (rank->type != REDIS_REPLY_INTEGER) return {};
  int64_t first = rank->integer - count;
  // A negative index would count from the end of the set. For rank index 1 and a count of 3, first
  // goes from -2 to 0 and the range is 0 to 4.
  if (first < 0) first = 0;
  return Rows(*c, board, first, rank->integer + count);
}

}  // namespace server
