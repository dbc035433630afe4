#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// One entry of a board answer.
struct BackendEntry {
  std::string userId;
  std::string country;
  std::optional<int64_t> rank;
  std::map<std::string, std::string> stringAttributes;
  std::map<std::string, int64_t> numberAttributes;

  /// The string attribute, "" when absent.
  std::string GetString(const std::string& key) const;
  std::optional<int64_t> GetNumber(const std::string& key) const;
};

/// Every answer of the back-end. `hasErrors` is set when the request failed in any way: no
/// connection, a refusal, or an answer that could not be read.
struct BackendResponse {
  bool hasErrors = false;
  int status = 0;         ///< HTTP-style status; 0 when no answer arrived
  std::string errorCode;  ///< "invalid_token", "unreachable", ...
  std::string errorMessage;
  std::string userId;  ///< authentication: the user of this device
  std::vector<BackendEntry> entries;
};

/// The game back-end as the game sees it. Every request returns at once; its callback runs
/// later on the main loop (from the engine's frame), never inside the call and never after
/// the client is gone. Requests that need a signed-in device sign in first by themselves.
class BackendClient {
 public:
  using Callback = std::function<void(const BackendResponse&)>;
  using Attributes = std::vector<std::pair<std::string, std::string>>;

  virtual ~BackendClient() = default;

  virtual void DeviceAuthentication(Callback done) = 0;
  /// The best `entryCount` entries of the board.
  virtual void LeaderboardData(const std::string& shortCode, int entryCount, Callback done) = 0;
  /// The device's own entry with up to `entryCount` neighbours on each side.
  virtual void AroundMe(const std::string& shortCode, int entryCount, Callback done) = 0;
  virtual void LogEvent(const std::string& eventKey, const Attributes& attributes,
                        Callback done) = 0;
  /// Delivers the answers that have arrived (the engine calls it once per frame).
  virtual void Tick() = 0;
  /// Requests sent and not yet delivered.
  virtual size_t pending() const = 0;
  /// "embedded <file>" or the server's address.
  virtual std::string Describe() const = 0;

  /// The installed client; made on first use from --backend, else the preference "backend",
  /// else the embedded back-end in the data folder.
  static BackendClient& Instance();
  /// Replaces the client (null: made afresh on next use).
  static void SetInstance(std::unique_ptr<BackendClient> client);
  /// Whether a client is installed (without making one).
  static bool HasInstance();
  /// The client for a back-end location: "", "embedded" or a URL (http:// or https://).
  /// Null, with the reason in `error`, when the location cannot be used.
  static std::unique_ptr<BackendClient> Make(const std::string& location, std::string& error);
};

}  // namespace engine
