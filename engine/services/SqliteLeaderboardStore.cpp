/*
 * Keeps each player's best score per board, and the user id of each device, in an SQLite file
 * reached through function pointers that are filled in when the first connection opens. Writes
 * take turns under a mutex on one connection; a read leases a pooled connection, waiting when none
 * is free. The writer opens first because it creates the tables that the other connections'
 * prepared statements name. Reads that need a player's rank run several statements, so they share
 * a transaction. An optional thread copies the log into the database until the destructor stops
 * it.
 */
#include "engine/services/SqliteLeaderboardStore.h"

#include <sqlite3.h>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <chrono>
#include <mutex>

namespace engine {

namespace {

int64_t NowSec() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Each player has one row per board, which the upsert in Submit relies on. The index has the same
// order as the ranking query, so a page of the board is read without sorting. Ties on score fall
// to the higher user_id, which leaves no two rows of a board with an equal place.
const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS devices("
    "  device_hash TEXT PRIMARY KEY,"
    "  user_id TEXT NOT NULL UNIQUE,"
    "  created INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scores("
    "  board TEXT NOT NULL,"
    "  user_id TEXT NOT NULL,"
    "  score INTEGER NOT NULL CHECK(score >= 0),"
    "  name TEXT NOT NULL,"
    "  country TEXT NOT NULL,"
    "  updated INTEGER NOT NULL,"
    "  PRIMARY KEY(board, user_id));"
    "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(board, score DESC, user_id DESC);";

// Every SQLite function the store calls. On the desktop they come from libsqlite3, opened
// when the first store opens: the embedded board is only read when the leaderboard is shown,
// and loading the library cost every start its share. The browser links SQLite statically.
#define QT_SQLITE_FUNCTIONS(X) \
  X(bind_int64)                \
  X(bind_text)                 \
  X(busy_timeout)              \
  X(clear_bindings)            \
  X(close)                     \
  X(column_bytes)              \
  X(column_int64)              \
  X(column_text)               \
  X(errmsg)                    \
  X(exec)                      \
  X(finalize)                  \
  X(free)                      \
  X(open_v2)                   \
  X(prepare_v3)                \
  X(reset)                     \
  X(step)                      \
  X(wal_checkpoint_v2)

struct SqliteApi {
// The types come from sqlite3.h, so a pointer cannot drift from its declaration. decltype does not
// evaluate its operand, so this alone does not make the program link against SQLite.
#define QT_SQLITE_MEMBER(name) decltype(&::sqlite3_##name) name = nullptr;
  QT_SQLITE_FUNCTIONS(QT_SQLITE_MEMBER)
#undef QT_SQLITE_MEMBER
};

// Stays null until every function in the list has been found, so a partly filled table is never
// handed out.
const SqliteApi* loadedApi = nullptr;

/// The functions, loaded once per process; null with the reason when the library or one of
/// its functions is missing.
const SqliteApi* LoadSqlite(std::string& error) {
  static std::once_flag once;
  static SqliteApi api;
  static std::string why;
  // A failure is final too: later calls skip the lambda and report the same stored reason. Threads
  // that arrive during the first load wait here until it has finished.
  std::call_once(once, [] {
#ifdef __EMSCRIPTEN__
#define QT_SQLITE_LINKED(name) api.name = &::sqlite3_##name;
    QT_SQLITE_FUNCTIONS(QT_SQLITE_LINKED)
#undef QT_SQLITE_LINKED
#else
    void* lib = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* e = ::dlerror();
      why = std::string("SQLite is not available (") + (e ? e : "libsqlite3.so.0") + ")";
      return;
    }
// Only the first missing function is named, since later ones find the reason already set. The
// library handle is not closed, because the pointers lead into it.
#define QT_SQLITE_FOUND(name)                                                      \
  api.name = reinterpret_cast<decltype(api.name)>(::dlsym(lib, "sqlite3_" #name)); \
  if (!api.name && why.empty()) why = "SQLite is not available (no sqlite3_" #name ")";
    QT_SQLITE_FUNCTIONS(QT_SQLITE_FOUND)
#undef QT_SQLITE_FOUND
    if (!why.empty()) return;
#endif
    loadedApi = &api;
  });
  if (!loadedApi) error = why;
  return loadedApi;
}

/// The loaded functions: only reached through a Connection, which loads them first.
const SqliteApi& Sql() {
  return *loadedApi;
}

}  // namespace

/// One open database with its prepared statements.
class SqliteLeaderboardStore::Connection {
 public:
  explicit Connection(const std::string& path, bool first) {
    std::string unavailable;
    if (!LoadSqlite(unavailable)) throw StoreError("cannot open " + path + ": " + unavailable);
    // NOMUTEX turns off SQLite's own locking of the connection, so one thread at a time may use
    // it. The write mutex, the leases and the checkpoint thread's private connection keep to that.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (Sql().open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
      // A failed open can still leave a handle that holds the message and needs closing. The text
      // is copied first because closing frees it.
      std::string why = _db ? Sql().errmsg(_db) : "out of memory";
      Sql().close(_db);
      _db = nullptr;
      throw StoreError("cannot open " + path + ": " + why);
    }
    // A statement that meets another connection's lock retries for up to 5 seconds before it
    // fails, and Step then throws.
    Sql().busy_timeout(_db, 5000);
    // WAL keeps readers off the writer's back; NORMAL syncing in WAL mode loses nothing when
    // the process dies, only (at most) the last commits on a power cut.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    if (first) Exec(SCHEMA);
    // Preparing also checks the file: if a table or column is missing, Prepare throws and the
    // store does not open.
    _findDevice = Prepare("SELECT user_id FROM devices WHERE device_hash = ?1");
    _insertDevice = Prepare(
        "INSERT INTO devices(device_hash, user_id, created) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(device_hash) DO NOTHING");
    // A lower score keeps the stored one but still replaces name, country and time: with 120
    // stored, submitting 90 leaves 120 under the new name.
    _submit = Prepare(
        "INSERT INTO scores(board, user_id, score, name, country, updated) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(board, user_id) DO UPDATE SET "
        "score = max(score, excluded.score), name = excluded.name, "
        "country = excluded.country, updated = excluded.updated");
    _top = Prepare(
        "SELECT user_id, name, country, score FROM scores WHERE board = ?1 "
        "ORDER BY score DESC, user_id DESC LIMIT ?2 OFFSET ?3");
    _entry = Prepare("SELECT name, country, score FROM scores WHERE board = ?1 AND user_id = ?2");
    // Counts the rows that come before a given one. The tie rule must match the order in _top, or
    // Entry and Rows would give the same player different ranks.
    _above = Prepare(
        "SELECT count(*) FROM scores WHERE board = ?1 AND "
        "(score > ?2 OR (score = ?2 AND user_id > ?3))");
  }
  ~Connection() {
    // Statements go before the connection, because SQLite refuses to close one that still has
    // unfinalized statements.
    for (sqlite3_stmt* s : {_findDevice, _insertDevice, _submit, _top, _entry, _above})
      Sql().finalize(s);
    Sql().close(_db);
  }

  // Inserting first and reading afterwards covers both cases: a known device keeps its old id and
  // newUserId is dropped, a new one gets newUserId. If newUserId already belongs to another
  // device, the UNIQUE rule makes the insert throw.
  std::string FindOrCreateUser(const std::string& deviceHash, const std::string& newUserId) {
    Reset r1(_insertDevice);
    Bind(_insertDevice, 1, deviceHash);
    Bind(_insertDevice, 2, newUserId);
    Sql().bind_int64(_insertDevice, 3, NowSec());
    Step(_insertDevice);
    Reset r2(_findDevice);
    Bind(_findDevice, 1, deviceHash);
    if (Step(_findDevice) != SQLITE_ROW) throw StoreError("device row vanished");
    return Column(_findDevice, 0);
  }

  void Submit(const std::string& board, const std::string& userId, int64_t score,
              const std::string& name, const std::string& country) {
    Reset r(_submit);
    Bind(_submit, 1, board);
    Bind(_submit, 2, userId);
    Sql().bind_int64(_submit, 3, score);
    Bind(_submit, 4, name);
    Bind(_submit, 5, country);
    Sql().bind_int64(_submit, 6, NowSec());
    Step(_submit);
  }

  std::vector<LeaderboardRow> Rows(const std::string& board, int64_t offset, int64_t limit) {
    std::vector<LeaderboardRow> rows;
    Reset r(_top);
    Bind(_top, 1, board);
    Sql().bind_int64(_top, 2, limit);
    Sql().bind_int64(_top, 3, offset);
    while (Step(_top) == SQLITE_ROW) {
      LeaderboardRow row;
      row.userId = Column(_top, 0);
      row.name = Column(_top, 1);
      row.country = Column(_top, 2);
      row.score = Sql().column_int64(_top, 3);
      // Taken before the push, so the first row gets offset + 1: with offset 10 the ranks run 11,
      // 12 and so on.
      row.rank = offset + static_cast<int64_t>(rows.size()) + 1;
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::optional<LeaderboardRow> Entry(const std::string& board, const std::string& userId) {
    LeaderboardRow row;
    {
      Reset r(_entry);
      Bind(_entry, 1, board);
      Bind(_entry, 2, userId);
      if (Step(_entry) != SQLITE_ROW) return std::nullopt;
      row.userId = userId;
      row.name = Column(_entry, 0);
      row.country = Column(_entry, 1);
      row.score = Sql().column_int64(_entry, 2);
    }
    // The rank is one more than the number of rows ahead. With b and a both at 50 and c at 40, b
    // sorts first, so a has one row ahead and rank 2. Run this inside InTransaction, or a write
    // between the two queries could make score and rank disagree.
    Reset r(_above);
    Bind(_above, 1, board);
    Sql().bind_int64(_above, 2, row.score);
    Bind(_above, 3, userId);
    if (Step(_above) != SQLITE_ROW) throw StoreError("rank query returned nothing");
    row.rank = Sql().column_int64(_above, 0) + 1;
    return row;
  }

  void Exec(const char* sql) {
    char* err = nullptr;
    if (Sql().exec(_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      // The message belongs to SQLite, so it is copied before being freed with SQLite's own
      // function.
      std::string why = err ? err : Sql().errmsg(_db);
      Sql().free(err);
      throw StoreError(why);
    }
  }

  /// Copies what it can of the log into the database without waiting for anyone.
  void Checkpoint() {
    Sql().wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }

  /// Runs `fn` inside one transaction, so that a read of several statements sees one state.
  template <class F>
  auto InTransaction(F&& fn) {
    // A plain BEGIN takes no lock yet; the state that all the reads see is fixed by the first of
    // them.
    Exec("BEGIN");
    try {
      auto result = fn();
      Exec("COMMIT");
      return result;
    } catch (...) {
      // Called directly and not through Exec, so that a failing rollback cannot replace the
      // exception being passed on.
      Sql().exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

 private:
  /// Resets a statement and its bindings when the call that used it ends.
  struct Reset {
    explicit Reset(sqlite3_stmt* s) : s(s) {}
    // A read left unreset would keep its old view of the database open and hold back checkpoints.
    // SQLite also refuses new bindings on a statement that has been stepped and not reset.
    ~Reset() {
      Sql().reset(s);
      Sql().clear_bindings(s);
    }
    sqlite3_stmt* s;
  };

  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (Sql().prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
      throw StoreError(std::string("not a leaderboard store: ") + Sql().errmsg(_db));
    return s;
  }
  void Bind(sqlite3_stmt* s, int index, const std::string& value) {
    // TRANSIENT makes SQLite copy the text, so the caller's string need not outlive the call.
    // Parameter indexes start at 1, while the columns in Column start at 0.
    Sql().bind_text(s, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  int Step(sqlite3_stmt* s) {
    int rc = Sql().step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw StoreError(Sql().errmsg(_db));
    return rc;
  }
  static std::string Column(sqlite3_stmt* s, int col) {
    // The pointer is good only until the next step or reset, so the text is copied at once. A NULL
    // column gives an empty string.
    const unsigned char* t = Sql().column_text(s, col);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(Sql().column_bytes(s, col)))
             : std::string();
  }

  sqlite3* _db = nullptr;
  sqlite3_stmt *_findDevice = nullptr, *_insertDevice = nullptr, *_submit = nullptr,
               *_top = nullptr, *_entry = nullptr, *_above = nullptr;
};

SqliteLeaderboardStore::SqliteLeaderboardStore(std::string path, int connections,
                                               bool backgroundCheckpoints)
    : _path(std::move(path)) {
  // With an empty pool, the first Lease would wait forever.
  if (connections < 1) connections = 1;
  _writer = std::make_unique<Connection>(_path, true);
  for (int i = 0; i < connections; ++i) {
    _all.push_back(std::make_unique<Connection>(_path, false));
    _free.push_back(_all.back().get());
  }
  if (backgroundCheckpoints) {
    // A checkpoint flushes the database file to disk: on the writer it would hold every
    // upload behind it for as long as the disk takes.
    _writer->Exec("PRAGMA wal_autocheckpoint=0");
    _checkpointer = std::make_unique<Connection>(_path, false);
    _checkpoints = std::thread([this] {
      std::unique_lock lock(_stopMutex);
      // Returns false after each 250 ms without a stop, which runs a checkpoint, and true once
      // _stopping is set. The flag is tested before waiting, so a stop signalled early is not
      // missed.
      while (!_stopCheckpoints.wait_for(lock, std::chrono::milliseconds(250),
                                        [this] { return _stopping; }))
        _checkpointer->Checkpoint();
    });
  }
}

SqliteLeaderboardStore::~SqliteLeaderboardStore() {
  if (_checkpoints.joinable()) {
    {
      std::lock_guard lock(_stopMutex);
      _stopping = true;
    }
    _stopCheckpoints.notify_all();
    _checkpoints.join();
    // Runs after the join, when no other thread uses this connection, and picks up what was
    // written since the last round.
    _checkpointer->Checkpoint();
  }
}

SqliteLeaderboardStore::Lease::Lease(SqliteLeaderboardStore& store) : _store(store) {
  std::unique_lock lock(store._mutex);
  // A thread must not take a second lease while holding one: with a pool of one it would wait for
  // itself.
  store._freed.wait(lock, [&] { return !store._free.empty(); });
  _c = store._free.back();
  store._free.pop_back();
}

SqliteLeaderboardStore::Lease::~Lease() {
  {
    std::lock_guard lock(_store._mutex);
    _store._free.push_back(_c);
  }
  // One connection came back, so one waiter is enough. Signalling after the unlock lets it take
  // the mutex straight away.
  _store._freed.notify_one();
}

void SqliteLeaderboardStore::Write(const std::function<void(Connection&)>& write) {
  std::lock_guard lock(_writeMutex);
  write(*_writer);
}

std::string SqliteLeaderboardStore::FindOrCreateUser(const std::string& deviceHash,
                                                     const std::string& newUserId) {
  std::string userId;
  Write([&](Connection& c) { userId = c.FindOrCreateUser(deviceHash, newUserId); });
  return userId;
}

void SqliteLeaderboardStore::SubmitScore(const std::string& board, const std::string& userId,
                                         int64_t score, const std::string& name,
                                         const std::string& country) {
  Write([&](Connection& c) { c.Submit(board, userId, score, name, country); });
}

std::vector<LeaderboardRow> SqliteLeaderboardStore::Top(const std::string& board, int count) {
  Lease c(*this);
  return c->Rows(board, 0, count);
}

std::optional<LeaderboardRow> SqliteLeaderboardStore::Entry(const std::string& board,
                                                            const std::string& userId) {
  Lease c(*this);
  return c->InTransaction([&] { return c->Entry(board, userId); });
}

std::vector<LeaderboardRow> SqliteLeaderboardStore::Around(const std::string& board,
                                                           const std::string& userId, int count) {
  Lease c(*this);
  return c->InTransaction([&] {
    std::optional<LeaderboardRow> me = c->Entry(board, userId);
    if (!me) return std::vector<LeaderboardRow>{};
    // Offset of the first row wanted, count places above the player. Rank 5 with count 2 gives
    // offset 2 and limit 5, so ranks 3 to 7. Rank 1 gives -2, raised to 0, and limit 3, so ranks 1
    // to 3: the top cuts the rows above but not those below.
    int64_t first = me->rank - 1 - count;
    if (first < 0) first = 0;
    return c->Rows(board, first, me->rank - first + count);
  });
}

}  // namespace engine
