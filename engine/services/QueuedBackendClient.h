#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/BackendClient.h"

namespace engine {

class BackendTransport;
struct WireReply;
struct WireRequest;

/// The back-end client over a transport. Requests wait in a bounded queue for one worker
/// thread, which signs the device in when it holds no valid token (and once more when the
/// service refuses the token), sends, and hands the answer back; Tick delivers answers on the
/// main loop. Nothing here ever blocks the caller. Builds without threads (the browser) send
/// from Tick instead.
class QueuedBackendClient : public BackendClient {
 public:
  /// Requests beyond this many waiting ones are answered at once with an error.
  static constexpr size_t MAX_QUEUED = 32;

  /// `deviceId` identifies this installation to the service.
  QueuedBackendClient(std::unique_ptr<BackendTransport> transport, std::string deviceId);
  ~QueuedBackendClient() override;

  void DeviceAuthentication(Callback done) override;
  void LeaderboardData(const std::string& shortCode, int entryCount, Callback done) override;
  void AroundMe(const std::string& shortCode, int entryCount, Callback done) override;
  void LogEvent(const std::string& eventKey, const Attributes& attributes, Callback done) override;
  void Tick() override;
  /// Lockstep: Tick first waits until every request sent so far is answered, so answers
  /// arrive on the frame after their request whatever the network does. For reproducible
  /// replays only: the frame then waits for the network.
  void SetLockstep(bool on) { _lockstep = on; }
  size_t pending() const override;
  std::string Describe() const override;

  /// Reads a service reply into the game's form.
  static BackendResponse Parse(const WireReply& reply);

 private:
  struct Job {
    bool authenticate = false;
    std::string method, path, body;
    std::vector<std::pair<std::string, std::string>> query;
    Callback done;
  };
  void Enqueue(Job job);
  void Run();
  BackendResponse Process(const Job& job);
  bool SignIn(BackendResponse& failure);
  void NoteReachable(const BackendResponse& r);

  std::unique_ptr<BackendTransport> _transport;
  std::string _deviceId;
  // Worker-only state: the token and when it stops being good.
  std::string _token;
  int64_t _tokenExpiresAt = 0;
  bool _reachable = true;

  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<Job> _queue;
  std::deque<std::pair<Callback, BackendResponse>> _answers;
  std::vector<std::string> _logLines;
  size_t _inFlight = 0;
  bool _stopping = false;
  bool _threaded = true;
  bool _lockstep = false;
  std::condition_variable _idle;
  std::thread _worker;
};

}  // namespace engine
