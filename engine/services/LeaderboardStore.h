#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

/// One row of a board as a store keeps it. Ranks count from 1; equal scores are ordered by
/// user id, the later id first, so every store ranks a tie the same way.
struct LeaderboardRow {
  std::string userId;
  std::string name;
  std::string country;
  int64_t score = 0;
  int64_t rank = 0;
};

/// A store that cannot answer (closed file, lost connection, full disk). The service turns it
/// into a clear error reply; nothing half-written is left behind.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Where the back-end keeps its devices and boards. Every method is safe to call from several
/// threads at once and throws StoreError when the store fails.
class LeaderboardStore {
 public:
  virtual ~LeaderboardStore() = default;

  /// The user of a device: the one stored for `deviceHash`, else `newUserId`, now stored.
  virtual std::string FindOrCreateUser(const std::string& deviceHash,
                                       const std::string& newUserId) = 0;
  /// Keeps the higher of the stored and the given score; the name and country always follow
  /// the latest upload.
  virtual void SubmitScore(const std::string& board, const std::string& userId, int64_t score,
                           const std::string& name, const std::string& country) = 0;
  /// The best `count` rows, best first.
  virtual std::vector<LeaderboardRow> Top(const std::string& board, int count) = 0;
  /// The user's own row, or none when the user has no score on the board.
  virtual std::optional<LeaderboardRow> Entry(const std::string& board,
                                              const std::string& userId) = 0;
  /// Up to `count` rows above the user, the user's row and up to `count` below, best first;
  /// empty when the user has no score on the board.
  virtual std::vector<LeaderboardRow> Around(const std::string& board, const std::string& userId,
                                             int count) = 0;
  /// A short description for the log ("sqlite /path/board.db").
  virtual std::string Describe() const = 0;
};

}  // namespace engine
