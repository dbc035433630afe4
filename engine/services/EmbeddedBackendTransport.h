#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/services/BackendTransport.h"

namespace engine {

class LeaderboardService;

/// The back-end in the game's own process: the server's service code on a SQLite board in the
/// data folder ("leaderboard.db"), so a board works with no server at all. Its token secret
/// is made at random on first use and kept beside the board ("backend_secret", readable by
/// the owner only). The board opens on the first request, off the main loop.
class EmbeddedBackendTransport : public BackendTransport {
 public:
  static constexpr const char* STORE_FILE = "leaderboard.db";
  static constexpr const char* SECRET_FILE = "backend_secret";

  explicit EmbeddedBackendTransport(std::string dataFolder);
  ~EmbeddedBackendTransport() override;

  WireReply Send(const WireRequest& request) override;
  std::string Describe() const override { return "embedded " + _folder + "/" + STORE_FILE; }

  /// The secret kept in `folder`, made when missing; empty (with `error`) when it can be
  /// neither read nor made.
  static std::string LoadOrMakeSecret(const std::string& folder, std::string& error);

 private:
  std::string _folder;
  std::mutex _mutex;
  std::unique_ptr<LeaderboardService> _service;
  std::string _openError;
};

}  // namespace engine
