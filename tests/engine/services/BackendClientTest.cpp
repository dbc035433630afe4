// The back-end client: answers arrive only on Tick (the main loop), requests sign in by
// themselves, and a missing, stalled or restarted server never holds the caller up.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/services/BackendWire.h"
#include "engine/services/EmbeddedBackendTransport.h"
#include "engine/services/QueuedBackendClient.h"
#include "engine/services/http/HttpBackendTransport.h"
#include "tests/support/ChildProcess.h"

using engine::BackendResponse;
using engine::QueuedBackendClient;

namespace {

using Clock = std::chrono::steady_clock;

// The process id keeps test programs running side by side apart. Anything left under the same name
// is deleted first, so each test starts with an empty board.
std::filesystem::path Folder(const std::string& name) {
  auto p = std::filesystem::temp_directory_path() /
           ("qt_backend_client_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

/// Ticks until `done` or the time is up; returns whether it got there.
template <class F>
bool TickUntil(QueuedBackendClient& c, F done, double sec = 20) {
  auto until = Clock::now() + std::chrono::duration<double>(sec);
  // The condition is checked before the first Tick, so a request already answered costs no wait.
  // The short sleep leaves the worker time to run instead of spinning on Tick.
  while (!done() && Clock::now() < until) {
    c.Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Asked again after the loop, so an answer delivered by the very last Tick still counts even if
  // the time ran out during it.
  return done();
}

// The board lives in the folder and the user follows from the device name, so two clients made
// with the same pair continue each other's data.
std::unique_ptr<QueuedBackendClient> Embedded(const std::filesystem::path& folder,
                                              const std::string& device) {
  return std::make_unique<QueuedBackendClient>(
      std::make_unique<engine::EmbeddedBackendTransport>(folder.string()), device);
}

// The one time-out is used for both connecting and reading. Make reports a bad address or a module
// that cannot be opened through a null result and a text in error.
std::unique_ptr<QueuedBackendClient> Http(const std::string& url, float timeoutSec = 5) {
  std::string error;
  engine::HttpBackendTransport::Settings s;
  s.connectTimeoutSec = timeoutSec;
  s.readTimeoutSec = timeoutSec;
  auto t = engine::HttpBackendTransport::Make(url, s, error);
  EXPECT_TRUE(t) << error;
  return std::make_unique<QueuedBackendClient>(std::move(t), "test-device-0123456789abcdef");
}

TEST(BackendClient, EmbeddedBoardAnswersOnTheMainLoopOnly) {
  auto folder = Folder("embedded");
  auto client = Embedded(folder, "device-embedded-0000001");
  int answered = 0;
  BackendResponse auth, upload, top, around;
  // Each callback stores its answer and counts it. They write to locals by reference, which needs
  // no lock because they run inside Tick on this thread.
  client->DeviceAuthentication([&](const BackendResponse& r) { auth = r, ++answered; });
  client->LogEvent("SCORE_EVT", {{"SCORE_ATTR", "77"}, {"NAME_ATTR", "QuietFox"}},
                   [&](const BackendResponse& r) { upload = r, ++answered; });
  // Asked without waiting for the upload. The checks below expect the new score in both lists, so
  // they also rely on requests being served in the order they were queued.
  client->LeaderboardData("HIGH_SCORE_LBA", 3,
                          [&](const BackendResponse& r) { top = r, ++answered; });
  client->AroundMe("HIGH_SCORE_LBA", 1, [&](const BackendResponse& r) { around = r, ++answered; });
  // However long the worker takes, nothing is delivered without a Tick.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(answered, 0);
  ASSERT_TRUE(TickUntil(*client, [&] { return answered == 4; }));
  EXPECT_EQ(client->pending(), 0u);

  ASSERT_FALSE(auth.hasErrors) << auth.errorCode;
  EXPECT_FALSE(auth.userId.empty());
  EXPECT_FALSE(upload.hasErrors) << upload.errorCode;
  ASSERT_FALSE(top.hasErrors);
  ASSERT_EQ(top.entries.size(), 1u);
  EXPECT_EQ(top.entries[0].GetString("NAME_ATTR"), "QuietFox");
  // The score was sent as the text "77" and is read back as a number.
  EXPECT_EQ(top.entries[0].GetNumber("SCORE_ATTR"), 77);
  EXPECT_EQ(top.entries[0].rank, 1);
  ASSERT_EQ(around.entries.size(), 1u);
  EXPECT_EQ(around.entries[0].userId, auth.userId);
  // The secret stays private to the owner.
  auto perms = std::filesystem::status(folder / "backend_secret").permissions();
  // Masks out the owner's bits, so a mode of 0600 passes and 0640 fails.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);

  // A later run on the same folder sees the same board and the same user.
  client = Embedded(folder, "device-embedded-0000001");
  BackendResponse again;
  bool done = false;
  // No sign-in is requested on this second client. It signs in by itself, and the same device name
  // has to lead to the same user id as before.
  client->AroundMe("HIGH_SCORE_LBA", 1, [&](const BackendResponse& r) { again = r, done = true; });
  ASSERT_TRUE(TickUntil(*client, [&] { return done; }));
  ASSERT_EQ(again.entries.size(), 1u);
  EXPECT_EQ(again.entries[0].userId, auth.userId);
  std::filesystem::remove_all(folder);
}

TEST(BackendClient, RefusalsComeBackAsErrors) {
  auto folder = Folder("refusal");
  auto client = Embedded(folder, "device-refusal-00000001");
  BackendResponse r;
  bool done = false;
  // The request itself is well formed; the board turns down the negative score. The refusal
  // reaches the callback like any other answer, with an HTTP-style status even though no HTTP is
  // involved here.
  client->LogEvent("SCORE_EVT", {{"SCORE_ATTR", "-3"}},
                   [&](const BackendResponse& a) { r = a, done = true; });
  ASSERT_TRUE(TickUntil(*client, [&] { return done; }));
  EXPECT_TRUE(r.hasErrors);
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.errorCode, "invalid_score");
  std::filesystem::remove_all(folder);
}

TEST(BackendClient, UnreachableServerFailsWithoutHoldingTheCaller) {
  int port = testsupport::FreeLoopbackPort();
  auto client = Http("http://127.0.0.1:" + std::to_string(port));
  BackendResponse r;
  bool done = false;
  client->LeaderboardData("HIGH_SCORE_LBA", 3,
                          [&](const BackendResponse& a) { r = a, done = true; });
  ASSERT_TRUE(TickUntil(*client, [&] { return done; }));
  EXPECT_TRUE(r.hasErrors);
  // Status 0 means that no HTTP answer arrived at all, unlike a refusal such as 400, which comes
  // from a server.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errorCode, "unreachable");
}

// The connection lives in a module the game opens on first use; without it an HTTP address is
// refused with the reason, and the module is still found once it is there again.
TEST(BackendClient, HttpWithoutItsModuleIsRefusedWithTheReason) {
  std::string error;
  // The path is set for the whole process, not for one transport, so it has to be put back below
  // before later tests open an HTTP connection.
  engine::HttpBackendTransport::SetModulePathForTests("/nonexistent/libquarterturn-http.so");
  EXPECT_FALSE(engine::HttpBackendTransport::Make("http://127.0.0.1:1", {}, error));
  EXPECT_NE(error.find("the HTTP back-end is not available"), std::string::npos) << error;
  EXPECT_NE(error.find("/nonexistent/libquarterturn-http.so"), std::string::npos) << error;
  engine::HttpBackendTransport::SetModulePathForTests("");
  error.clear();
  // Making a transport does not need a server at the address; a failed connection shows up only in
  // the answer to a request.
  EXPECT_TRUE(engine::HttpBackendTransport::Make("http://127.0.0.1:1", {}, error)) << error;
  EXPECT_FALSE(engine::HttpBackendTransport::Make("ftp://127.0.0.1:1", {}, error));
  EXPECT_NE(error.find("must start with http:// or https://"), std::string::npos) << error;
}

TEST(BackendClient, StalledServerNeverHoldsTheMainLoop) {
  // A socket that takes connections and never answers.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so the system picks a free one on bind, and getsockname reads back which one
  // it was.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // With no accept call, the system still completes connections up to the backlog. The client
  // therefore connects and gets stuck reading, which is the case wanted here.
  ASSERT_EQ(::listen(s, 16), 0);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  // The 3 second time-out is well above the 1 second limit checked below, so a call that waited
  // for the network on this thread would be noticed.
  auto client = Http("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)), 3.0f);
  bool done = false;
  BackendResponse r;
  double slowestSec = 0;
  // Runs a call and keeps the longest duration seen. Both the queuing call and every Tick go
  // through it, since either one could block.
  auto timed = [&](auto&& fn) {
    auto t0 = Clock::now();
    fn();
    slowestSec = std::max(slowestSec, std::chrono::duration<double>(Clock::now() - t0).count());
  };
  timed(
      [&] { client->DeviceAuthentication([&](const BackendResponse& x) { r = x, done = true; }); });
  while (!done) timed([&] { client->Tick(); });
  EXPECT_TRUE(r.hasErrors);
  // The answer waited for the read time-out; no call on this thread did.
  EXPECT_LT(slowestSec, 1.0);
  // Stopping the client with a request still stuck does not wait out the time-out either.
  client->DeviceAuthentication(nullptr);
  // Gives the worker time to take the request and get stuck in it, so that the reset below meets a
  // request under way and not one still queued.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto t0 = Clock::now();
  // Destroying the client has to finish within 2 seconds, less than the 3 second read time-out, so
  // it cannot simply wait for the read to fail.
  client.reset();
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 2.0);
  ::close(s);
}

TEST(BackendClient, QueueIsBounded) {
  auto folder = Folder("bounded");
  auto client = Embedded(folder, "device-bounded-00000001");
  int busy = 0, answered = 0;
  // Queues ten more requests than fit, without a Tick in between. The ones that find the queue
  // full are answered with "busy" instead of being dropped.
  for (size_t i = 0; i < QueuedBackendClient::MAX_QUEUED + 10; ++i)
    client->LeaderboardData("HIGH_SCORE_LBA", 1, [&](const BackendResponse& r) {
      ++answered;
      if (r.errorCode == "busy") ++busy;
    });
  // Refused requests count as well: every request must get an answer, whether it was served or
  // not.
  ASSERT_TRUE(
      TickUntil(*client, [&] { return answered == int(QueuedBackendClient::MAX_QUEUED) + 10; }));
  // The exact number is not fixed, because the worker empties the queue while the loop fills it.
  // If it takes three requests meanwhile, only seven are refused.
  EXPECT_GT(busy, 0);
  std::filesystem::remove_all(folder);
}

TEST(BackendClient, SignsInAgainWhenTheServerNoLongerTakesTheToken) {
  auto folder = Folder("resign");
  std::string server = std::string(QT_BINARY_DIR) + "/quarterturn-server";
  // Starts a server on a port of its own choosing and returns the port it writes to the file. The
  // old file is removed first, or the wait could read the port of an earlier server.
  auto start = [&](testsupport::ChildProcess& p, const std::string& secret) {
    std::filesystem::remove(folder / "port");
    EXPECT_TRUE(p.Start(
        {server, "--listen", "127.0.0.1:0", "--port-file", (folder / "port").string(), "--store",
         "sqlite:" + (folder / "board.db").string(), "--keep-alive-timeout", "1"},
        {"QT_SERVER_SECRET=" + secret}, (folder / "server.log").string()));
    return std::stoi(testsupport::WaitForLine((folder / "port").string()));
  };
  testsupport::ChildProcess p1;
  int port = start(p1, "first-secret-0123456789abcdef");
  std::unique_ptr<QueuedBackendClient> client = Http("http://127.0.0.1:" + std::to_string(port));
  // Sends one score through the shared client and waits for the answer. It never signs in
  // explicitly, so any sign-in the server requires is up to the client.
  auto upload = [&](const std::string& score) {
    BackendResponse r;
    bool done = false;
    client->LogEvent("SCORE_EVT", {{"SCORE_ATTR", score}, {"NAME_ATTR", "Hopper"}},
                     [&](const BackendResponse& a) { r = a, done = true; });
    EXPECT_TRUE(TickUntil(*client, [&] { return done; }));
    return r;
  };
  EXPECT_FALSE(upload("5").hasErrors);
  // The first server has to be gone before the second can listen on the same port. The client
  // keeps its address and its token through the change.
  p1.Stop();
  // The server comes back on the same port with a new secret: the old token is refused.
  testsupport::ChildProcess p2;
  std::filesystem::remove(folder / "port");
  // Only the secret differs: the port and the board file are the same, so the client's address
  // still holds and the rejected token is the one thing it has to recover from.
  ASSERT_TRUE(p2.Start({server, "--listen", "127.0.0.1:" + std::to_string(port), "--port-file",
                        (folder / "port").string(), "--store",
                        "sqlite:" + (folder / "board.db").string(), "--keep-alive-timeout", "1"},
                       {"QT_SERVER_SECRET=second-secret-0123456789abcdef"},
                       (folder / "server.log").string()));
  ASSERT_FALSE(testsupport::WaitForLine((folder / "port").string()).empty());
  // A single call has to succeed, so the refusal, the new sign-in and the repeated upload all
  // happen inside the client, unseen by the caller.
  BackendResponse r = upload("9");
  EXPECT_FALSE(r.hasErrors) << r.errorCode;
  p2.Stop();
  std::filesystem::remove_all(folder);
}

TEST(BackendClient, TalksToAServerOverTls) {
  auto folder = Folder("tls");
  std::string cert = (folder / "cert.pem").string(), key = (folder / "key.pem").string();
  // The certificate signs itself and names the IP address, because the client connects by address
  // and the name check needs a match. The key is written without a passphrase, so the server can
  // start unattended.
  std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " 2>/dev/null";
  // Needs the openssl program on the path; a non-zero result ends the test before a server is
  // started.
  ASSERT_EQ(std::system(make.c_str()), 0);
  testsupport::ChildProcess server;
  ASSERT_TRUE(server.Start(
      {std::string(QT_BINARY_DIR) + "/quarterturn-server", "--listen", "127.0.0.1:0", "--port-file",
       (folder / "port").string(), "--store", "sqlite:" + (folder / "board.db").string(),
       "--tls-cert", cert, "--tls-key", key, "--keep-alive-timeout", "1"},
      {"QT_SERVER_SECRET=tls-secret-0123456789abcdef"}, (folder / "server.log").string()));
  std::string port = testsupport::WaitForLine((folder / "port").string());
  ASSERT_FALSE(port.empty());
  // Builds a client whose accepted certificate authorities come from the given file. Making it
  // succeeds in both cases below, as the certificate is examined only when a request connects.
  auto connect = [&](const std::string& ca) {
    std::string error;
    engine::HttpBackendTransport::Settings s;
    s.caFile = ca;
    auto t = engine::HttpBackendTransport::Make("https://127.0.0.1:" + port, s, error);
    EXPECT_TRUE(t) << error;
    return std::make_unique<QueuedBackendClient>(std::move(t), "tls-device-0123456789abcdef");
  };
  auto ask = [&](QueuedBackendClient& c) {
    BackendResponse r;
    bool done = false;
    c.DeviceAuthentication([&](const BackendResponse& a) { r = a, done = true; });
    EXPECT_TRUE(TickUntil(c, [&] { return done; }));
    return r;
  };
  // A self-signed certificate is its own authority, so the server's certificate file doubles as
  // the CA file.
  auto trusted = connect(cert);
  BackendResponse ok = ask(*trusted);
  EXPECT_FALSE(ok.hasErrors) << ok.errorMessage;
  EXPECT_FALSE(ok.userId.empty());
  // A certificate nobody vouched for is refused, not used.
  auto untrusted = connect("");
  BackendResponse refused = ask(*untrusted);
  EXPECT_TRUE(refused.hasErrors);
  // The connection fails before any HTTP exchange, so there is no server status to report, just as
  // with an unreachable server.
  EXPECT_EQ(refused.status, 0);
  server.Stop();
  std::filesystem::remove_all(folder);
}

}  // namespace
