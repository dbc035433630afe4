#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/LeaderboardStore.h"

struct redisContext;

namespace server {

/// A board in Redis: a sorted set ranks the users (ZADD GT keeps each user's best, ZREVRANGE
/// and ZREVRANK read it), and hashes beside it keep each user's exact 64-bit score, name and
/// country (sorted-set scores are doubles, exact only up to 2^53). A board's keys share one
/// hash tag, so a Redis Cluster keeps them on one node and the upload script may touch them
/// all; boards and devices spread over the cluster. A pool of connections serves the threads;
/// a connection that fails is made again on its next use.
class RedisLeaderboardStore : public engine::LeaderboardStore {
 public:
  struct Settings {
    std::string host = "127.0.0.1";
    int port = 6379;
    int database = 0;
    std::string password;  ///< AUTH when set; never logged
    int connections = 16;
    float timeoutSec = 2;
    std::string keyPrefix = "qt";
    /// A replica that serves the board reads (writes always go to the primary); "" for none.
    /// A replica lags a little: an upload may show in the next read only.
    std::string replicaHost;
    int replicaPort = 6379;
  };

  /// Parses "redis://host:port[/db]"; false (with `error`) when it is not such an address.
  static bool ParseUrl(const std::string& url, Settings& settings, std::string& error);

  /// Connects once to check the server; throws engine::StoreError when it cannot.
  explicit RedisLeaderboardStore(Settings settings);
  ~RedisLeaderboardStore() override;

  std::string FindOrCreateUser(const std::string& deviceHash,
                               const std::string& newUserId) override;
  void SubmitScore(const std::string& board, const std::string& userId, int64_t score,
                   const std::string& name, const std::string& country) override;
  std::vector<engine::LeaderboardRow> Top(const std::string& board, int count) override;
  std::optional<engine::LeaderboardRow> Entry(const std::string& board,
                                              const std::string& userId) override;
  std::vector<engine::LeaderboardRow> Around(const std::string& board, const std::string& userId,
                                             int count) override;
  std::string Describe() const override;

  class Connection;

 private:
  /// Connections to one server, lent to one thread at a time.
  struct Pool {
    Settings settings;
    std::vector<std::unique_ptr<Connection>> all;
    std::vector<Connection*> free;
    std::mutex mutex;
    std::condition_variable freed;
  };
  class Lease;
  /// Rows for the members at ranks first+1.., read with their hashes.
  std::vector<engine::LeaderboardRow> Rows(Connection& c, const std::string& board, int64_t first,
                                           int64_t last);

  Settings _settings;
  Pool _primary;
  std::unique_ptr<Pool> _replica;
  Pool& Readers() { return _replica ? *_replica : _primary; }
};

}  // namespace server
