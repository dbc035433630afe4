/*
 * Sends back-end requests one at a time over a transport and hands the answers back through
 * callbacks run from Tick. A request becomes a Job in _queue; Run, or Tick in a build without
 * threads, passes it to Process, which signs in when needed, sends and parses the reply, and the
 * result waits in _answers for a Tick. _mutex guards the queue, the answers, the log lines,
 * _inFlight and _stopping, and is held neither while sending nor while callbacks run. The token,
 * its expiry and _reachable have no lock because only the thread that runs Process touches them.
 */
#include "engine/services/QueuedBackendClient.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/BackendTransport.h"

namespace engine {

using nlohmann::json;

namespace {

int64_t NowSec() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

BackendResponse Failure(int status, std::string code, std::string message) {
  BackendResponse r;
  r.hasErrors = true;
  r.status = status;
  r.errorCode = std::move(code);
  r.errorMessage = std::move(message);
  return r;
}

bool TokenRefused(const BackendResponse& r) {
  return r.status == 401;
}

}  // namespace

QueuedBackendClient::QueuedBackendClient(std::unique_ptr<BackendTransport> transport,
                                         std::string deviceId)
    : _transport(std::move(transport)), _deviceId(std::move(deviceId)) {
#ifdef QT_BACKEND_NO_THREADS
  // Enqueue then starts no thread, and Tick itself runs Process for what is waiting.
  _threaded = false;
#endif
}

QueuedBackendClient::~QueuedBackendClient() {
  {
    // Set under the lock so the worker cannot test the flag, miss the notify and then sleep for
    // good. Jobs still queued are dropped and their callbacks do not run.
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  if (_worker.joinable()) {
    // join waits for the job in hand, so the transport is told to cancel first. _mutex must be
    // free here because the worker takes it to finish.
    _transport->Cancel();
    _worker.join();
  }
}

std::string QueuedBackendClient::Describe() const {
  return _transport->Describe();
}

size_t QueuedBackendClient::pending() const {
  std::lock_guard lock(_mutex);
  return _queue.size() + _inFlight + _answers.size();
}

BackendResponse QueuedBackendClient::Parse(const WireReply& reply) {
  if (reply.status == 0) return Failure(0, "unreachable", reply.body);
  json body = json::parse(reply.body, nullptr, false);
  // Anything but 200 is an error, other 2xx codes included. A 503 with an HTML page parses to a
  // discarded value, so the code stays http_503 and the message stays empty.
  if (reply.status != 200) {
    std::string code = "http_" + std::to_string(reply.status), message;
    if (body.is_object() && body.contains("error") && body["error"].is_object()) {
      const json& e = body["error"];
      if (e.contains("code") && e["code"].is_string()) code = e["code"].get<std::string>();
      if (e.contains("message") && e["message"].is_string())
        message = e["message"].get<std::string>();
    }
    return Failure(reply.status, code, message);
  }
  if (!body.is_object()) return Failure(reply.status, "bad_answer", "the answer is not JSON");
  BackendResponse r;
  r.status = reply.status;
  if (auto u = body.find("userId"); u != body.end() && u->is_string()) r.userId = *u;
  if (auto es = body.find("entries"); es != body.end() && es->is_array()) {
    for (const json& e : *es) {
      // An item that is not an object is skipped, and a field that is absent or of the wrong type
      // keeps its default, so one bad value does not lose the whole list.
      if (!e.is_object()) continue;
      BackendEntry entry;
      if (auto u = e.find("userId"); u != e.end() && u->is_string()) entry.userId = *u;
      if (auto c = e.find("country"); c != e.end() && c->is_string()) entry.country = *c;
      if (auto k = e.find("rank"); k != e.end() && k->is_number_integer())
        entry.rank = k->get<int64_t>();
      if (auto a = e.find("attributes"); a != e.end() && a->is_object()) {
        for (auto& [key, v] : a->items()) {
          if (v.is_string())
            entry.stringAttributes[key] = v.get<std::string>();
          else if (v.is_number_integer())
            entry.numberAttributes[key] = v.get<int64_t>();
        }
      }
      r.entries.push_back(std::move(entry));
    }
  }
  return r;
}

void QueuedBackendClient::DeviceAuthentication(Callback done) {
  Job job;
  job.authenticate = true;
  job.done = std::move(done);
  Enqueue(std::move(job));
}

void QueuedBackendClient::LeaderboardData(const std::string& shortCode, int entryCount,
                                          Callback done) {
  Enqueue(Job{false,
              "GET",
              "/v1/leaderboards/" + shortCode + "/top",
              "",
              {{"count", std::to_string(entryCount)}},
              std::move(done)});
}

void QueuedBackendClient::AroundMe(const std::string& shortCode, int entryCount, Callback done) {
  Enqueue(Job{false,
              "GET",
              "/v1/leaderboards/" + shortCode + "/around-me",
              "",
              {{"count", std::to_string(entryCount)}},
              std::move(done)});
}

void QueuedBackendClient::LogEvent(const std::string& eventKey, const Attributes& attributes,
                                   Callback done) {
  json attrs = json::object();
  for (auto& [k, v] : attributes) attrs[k] = v;
  json body{{"eventKey", eventKey}, {"attributes", attrs}};
  // By default dump throws on text that is not valid UTF-8; the replace handler puts U+FFFD in its
  // place.
  Enqueue(Job{false,
              "POST",
              "/v1/events",
              body.dump(-1, ' ', false, json::error_handler_t::replace),
              {},
              std::move(done)});
}

void QueuedBackendClient::Enqueue(Job job) {
  std::unique_lock lock(_mutex);
  // The job being sent is not counted. A refusal goes through _answers like other answers, so the
  // callback runs from Tick and not inside the request call.
  if (_queue.size() >= MAX_QUEUED) {
    _answers.emplace_back(std::move(job.done),
                          Failure(0, "busy", "too many back-end requests are waiting"));
    return;
  }
  _queue.push_back(std::move(job));
  if (_threaded && !_worker.joinable()) _worker = std::thread([this] { Run(); });
  lock.unlock();
  _wake.notify_one();
}

void QueuedBackendClient::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
      if (_stopping) return;
      job = std::move(_queue.front());
      _queue.pop_front();
      // Counted under the same lock as the pop, or a lockstep Tick could see an empty queue and
      // nothing in flight while this job is still being sent.
      ++_inFlight;
    }
    BackendResponse r = Process(job);
    std::lock_guard lock(_mutex);
    --_inFlight;
    if (!_stopping) _answers.emplace_back(std::move(job.done), std::move(r));
    _idle.notify_all();
  }
}

void QueuedBackendClient::Tick() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(_mutex);
    lines.swap(_logLines);
  }
  for (const std::string& l : lines) {
    // NoteReachable's wording chooses the level, so its text and this prefix must change together.
    if (l.rfind("reached ", 0) == 0)
      Log::Info("backend", l);
    else
      Log::Warning("backend", l);
  }
  if (!_threaded) {
    // Without a worker, what is waiting is sent now; the answers still wait for the next
    // Tick, as they would from a worker.
    std::deque<Job> jobs;
    {
      std::lock_guard lock(_mutex);
      jobs.swap(_queue);
    }
    std::deque<std::pair<Callback, BackendResponse>> answered;
    for (Job& j : jobs) answered.emplace_back(std::move(j.done), Process(j));
    std::deque<std::pair<Callback, BackendResponse>> ready;
    {
      std::lock_guard lock(_mutex);
      ready.swap(_answers);
      for (auto& a : answered) _answers.push_back(std::move(a));
    }
    for (auto& [done, r] : ready)
      if (done) done(r);
    return;
  }
  std::deque<std::pair<Callback, BackendResponse>> ready;
  {
    // The wait frees the lock so the worker can post its answers; after 30 seconds Tick goes on
    // with whatever has arrived.
    std::unique_lock lock(_mutex);
    // The transport's own time-outs bound this wait; the cap is for a transport without any.
    if (_lockstep)
      _idle.wait_for(lock, std::chrono::seconds(30),
                     [&] { return _stopping || (_queue.empty() && _inFlight == 0); });
    ready.swap(_answers);
  }
  for (auto& [done, r] : ready)
    if (done) done(r);
}

bool QueuedBackendClient::SignIn(BackendResponse& result) {
  WireRequest req{"POST", "/v1/auth/device", {}, json{{"deviceId", _deviceId}}.dump(), "", ""};
  WireReply reply = _transport->Send(req);
  result = Parse(reply);
  NoteReachable(result);
  if (result.hasErrors) return false;
  json body = json::parse(reply.body, nullptr, false);
  if (!body.is_object() || !body.contains("token") || !body["token"].is_string()) {
    result = Failure(reply.status, "bad_answer", "the sign-in answer has no token");
    return false;
  }
  _token = body["token"].get<std::string>();
  // A missing expiry reads as 0, which makes the next request sign in again.
  _tokenExpiresAt = body.value("expiresAt", int64_t{0});
  return true;
}

BackendResponse QueuedBackendClient::Process(const Job& job) {
  BackendResponse r;
  if (job.authenticate) {
    SignIn(r);
    return r;
  }
  // A token about to run out is renewed first rather than refused on the way.
  if (_token.empty() || _tokenExpiresAt - 60 < NowSec()) {
    if (!SignIn(r)) return r;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    WireRequest req{job.method, job.path, job.query, job.body, _token, ""};
    r = Parse(_transport->Send(req));
    NoteReachable(r);
    // A second refusal is returned as the answer, so a service that keeps refusing gets the
    // request at most twice per job.
    if (!TokenRefused(r) || attempt == 1) break;
    // The service no longer takes the token (a new secret, a restored clock): sign in again.
    _token.clear();
    BackendResponse signIn;
    if (!SignIn(signIn)) return signIn;
  }
  return r;
}

void QueuedBackendClient::NoteReachable(const BackendResponse& r) {
  bool reachable = r.status != 0;
  // Only a change is logged, so a long outage gives one line, and a first success gives none
  // because _reachable starts true. Callers must not hold _mutex, which is taken below and is not
  // recursive.
  if (reachable == _reachable) return;
  _reachable = reachable;
  // The engine log belongs to the main loop: the line waits there for the next Tick.
  std::lock_guard lock(_mutex);
  _logLines.push_back(reachable ? "reached " + _transport->Describe() + " again"
                                : "cannot reach " + _transport->Describe() + ": " + r.errorMessage);
}

}  // namespace engine
