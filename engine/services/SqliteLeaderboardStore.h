#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/LeaderboardStore.h"

namespace engine {

/// The board in one SQLite file in write-ahead-log mode, so that readers never wait for the
/// writer. A small pool of connections serves the threads; every value goes through bound
/// parameters. The file is made (with its tables) when it does not exist. Reads run side by
/// side on the pool; writes take turns on one writer connection.
class SqliteLeaderboardStore : public LeaderboardStore {
 public:
  /// Opens or creates `path`; throws StoreError when the file cannot be opened or is not a board.
  /// `backgroundCheckpoints` moves the write-ahead log's checkpoints (and their flush to disk)
  /// off the writers onto a thread of the store's own (a server); without it the writer that
  /// fills the log pays for the checkpoint (the game's few writes).
  explicit SqliteLeaderboardStore(std::string path, int connections = 8,
                                  bool backgroundCheckpoints = false);
  ~SqliteLeaderboardStore() override;

  std::string FindOrCreateUser(const std::string& deviceHash,
                               const std::string& newUserId) override;
  void SubmitScore(const std::string& board, const std::string& userId, int64_t score,
                   const std::string& name, const std::string& country) override;
  std::vector<LeaderboardRow> Top(const std::string& board, int count) override;
  std::optional<LeaderboardRow> Entry(const std::string& board, const std::string& userId) override;
  std::vector<LeaderboardRow> Around(const std::string& board, const std::string& userId,
                                     int count) override;
  std::string Describe() const override { return "sqlite " + _path; }

  class Connection;

 private:
  /// A connection of the pool for the duration of one call.
  class Lease {
   public:
    Lease(SqliteLeaderboardStore& store);
    ~Lease();
    Connection* operator->() const { return _c; }
    Connection& operator*() const { return *_c; }

   private:
    SqliteLeaderboardStore& _store;
    Connection* _c;
  };

  std::string _path;
  /// Runs one write on the writer connection, one at a time; throws StoreError when it fails.
  void Write(const std::function<void(Connection&)>& write);

  /// Writes go through one connection: SQLite has a single writer anyway, and writers meeting
  /// on its lock would back off in sleeps of many milliseconds. (Gathering waiting writes into
  /// one transaction measured no better here: every writer then waits for the whole batch.)
  std::unique_ptr<Connection> _writer;
  std::mutex _writeMutex;
  std::unique_ptr<Connection> _checkpointer;
  std::thread _checkpoints;
  std::mutex _stopMutex;
  std::condition_variable _stopCheckpoints;
  bool _stopping = false;
  std::vector<std::unique_ptr<Connection>> _all;
  std::vector<Connection*> _free;
  std::mutex _mutex;
  std::condition_variable _freed;
};

}  // namespace engine
