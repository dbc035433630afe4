// The back-end server over real HTTP, against both stores with one table of cases: what it
// accepts, what it refuses (and that a refusal changes nothing), tokens, limits, a restart.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/LeaderboardService.h"
#include "tests/support/ChildProcess.h"

using nlohmann::json;

namespace {

// Given to the server and also used by the tests to sign tokens of their own, so a token made here
// can fail for its age alone.
const std::string SECRET = "test-secret-for-the-api-0123456789";
const std::string SERVER = std::string(QT_BINARY_DIR) + "/quarterturn-server";

// The process id keeps test programs that run at the same time out of each other's folders.
std::filesystem::path TempRoot() {
  return std::filesystem::temp_directory_path() / ("qt_server_api_" + std::to_string(::getpid()));
}

/// One redis-server for the whole test program.
testsupport::RedisServer& Redis() {
  // A port below 0 means not started yet. A failed start stores 0, so later calls do not try again
  // and SetUp reports the failure through its check for a port above 0.
  static testsupport::RedisServer redis;
  if (redis.port < 0 && !redis.Start((TempRoot() / "redis").string())) redis.port = 0;
  return redis;
}

// What came back from one request. Status 0 means that no HTTP answer arrived at all.
struct Answer {
  int status = 0;
  json body;
  std::string retryAfter;
  // The error code of a refusal, or an empty text when the body is no object or holds no error.
  std::string code() const {
    return body.is_object() && body.contains("error") ? body["error"].value("code", "") : "";
  }
};

// One server process together with the client calls made to it. Start has to succeed before any
// call, since it finds out the port; it may be called again after Stop to restart on the same
// folder.
class Server {
 public:
  /// Starts the server on a free port with the store and extra options; waits until it serves.
  bool Start(const std::string& store, const std::string& folder,
             std::vector<std::string> extra = {}) {
    std::filesystem::create_directories(folder);
    std::string portFile = folder + "/port";
    // A restart uses the same folder, and the port left there by the previous run would otherwise
    // be read as the new one.
    std::filesystem::remove(portFile);
    // Port 0 lets the system pick a free port, which the server then writes to the port file. With
    // --trust-proxy it takes the client's address from X-Forwarded-For, which the country checks
    // depend on.
    std::vector<std::string> argv{SERVER,   "--listen", "127.0.0.1:0", "--port-file",
                                  portFile, "--store",  store,         "--trust-proxy"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    if (!_process.Start(argv, {"QT_SERVER_SECRET=" + SECRET}, folder + "/server.log")) return false;
    std::string line = testsupport::WaitForLine(portFile);
    if (line.empty()) return false;
    port = std::stoi(line);
    return testsupport::WaitForPort(port);
  }
  // Returns the process's wait status, not a bare exit code: 0 stands for a normal exit with code
  // 0, and other values need the WIFEXITED family of macros.
  int Stop() { return _process.Stop(); }

  // Sends one request with a client of its own, so threads can call the same Server without
  // sharing a connection. Every method other than GET goes out as a POST.
  Answer Call(const std::string& method, const std::string& path, const std::string& body = "",
              const std::string& token = "", const std::string& from = "") {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(10, 0);
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    if (!from.empty()) h.emplace("X-Forwarded-For", from);
    httplib::Result r =
        method == "GET" ? c.Get(path, h) : c.Post(path, h, body, "application/json");
    Answer a;
    // Without a response the status stays 0 and the body null, which callers can compare like any
    // other answer.
    if (!r) return a;
    a.status = r->status;
    // Parsing with exceptions off turns a body that is not JSON into a discarded value, so the
    // test goes on and code() gives an empty text.
    a.body = json::parse(r->body, nullptr, false);
    a.retryAfter = r->get_header_value("Retry-After");
    return a;
  }
  /// Signs a device in; returns {userId, token}.
  std::pair<std::string, std::string> SignIn(const std::string& device) {
    Answer a = Call("POST", "/v1/auth/device", json{{"deviceId", device}}.dump());
    // A refused sign-in gives two empty strings, so a test can notice it by the empty token.
    if (a.status != 200) return {};
    return {a.body["userId"], a.body["token"]};
  }
  // The score is passed as JSON so that tests can send it as text or as a number. A null name
  // leaves the attribute out altogether.
  Answer Upload(const std::string& token, const json& score, const json& name,
                const std::string& from = "") {
    json attrs{{"SCORE_ATTR", score}};
    if (!name.is_null()) attrs["NAME_ATTR"] = name;
    return Call("POST", "/v1/events", json{{"eventKey", "SCORE_EVT"}, {"attributes", attrs}}.dump(),
                token, from);
  }
  // Returns the body alone; after a refusal that is the error object, which has no "entries".
  json Top(const std::string& token, int count = 10) {
    return Call("GET", "/v1/leaderboards/HIGH_SCORE_LBA/top?count=" + std::to_string(count), "",
                token)
        .body;
  }

  int port = 0;

 private:
  testsupport::ChildProcess _process;
};

// Runs each test once per store, with the store's name as the parameter. Every test starts with an
// empty board and a running server.
class ServerApiTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    folder = (TempRoot() /
              (GetParam() + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string();
    // The SQLite database lies in this folder, so removing it empties that store; Redis outlives
    // the single test and has to be flushed instead.
    std::filesystem::remove_all(folder);
    if (GetParam() == "redis") {
      ASSERT_GT(Redis().port, 0) << "redis-server did not start";
      Redis().Flush();
    }
    StartServer();
  }
  void TearDown() override {
    // The server goes first, as its log and possibly its database are in the folder removed next.
    server.Stop();
    std::filesystem::remove_all(folder);
  }
  // Gives the same address throughout a test, so a restarted server finds the data of the one
  // before.
  std::string Store() const {
    return GetParam() == "redis" ? "redis://127.0.0.1:" + std::to_string(Redis().port)
                                 : "sqlite:" + folder + "/board.db";
  }
  void StartServer(std::vector<std::string> extra = {}) {
    ASSERT_TRUE(server.Start(Store(), folder, std::move(extra))) << "the server did not start";
  }

  std::string folder;
  Server server;
};

// Uploads of 50, 70 and 60 must rank as 70, 60, 50. The first score is sent as text and the second
// as a number, and both come back as numbers.
TEST_P(ServerApiTest, SignsInScoresAndRanks) {
  auto [alice, aliceToken] = server.SignIn("device-alice-0000000001");
  auto [bob, bobToken] = server.SignIn("device-bob-000000000002");
  auto [cara, caraToken] = server.SignIn("device-cara-00000000003");
  ASSERT_FALSE(aliceToken.empty());
  EXPECT_NE(alice, bob);
  // The same device is the same user on every sign-in.
  EXPECT_EQ(server.SignIn("device-alice-0000000001").first, alice);

  EXPECT_EQ(server.Upload(aliceToken, "50", "Alice", "8.8.8.8").status, 200);
  EXPECT_EQ(server.Upload(bobToken, 70, "Bob").status, 200);
  EXPECT_EQ(server.Upload(caraToken, "60", "Cara").status, 200);
  // A lower score keeps the best one; the name follows the latest upload.
  EXPECT_EQ(server.Upload(aliceToken, "20", "Alicia", "8.8.8.8").status, 200);

  json top = server.Top(aliceToken, 3);
  ASSERT_EQ(top["entries"].size(), 3u);
  std::vector<std::tuple<std::string, int64_t, int64_t, std::string>> got;
  for (const json& e : top["entries"])
    got.emplace_back(e["attributes"]["NAME_ATTR"], e["attributes"]["SCORE_ATTR"], e["rank"],
                     e["country"]);
  using Row = std::tuple<std::string, int64_t, int64_t, std::string>;
  // Only one device sent a forwarded address, so only its entry has a country; the others have an
  // empty one.
  EXPECT_EQ(got,
            (std::vector<Row>{{"Bob", 70, 1, ""}, {"Cara", 60, 2, ""}, {"Alicia", 50, 3, "US"}}));
  EXPECT_EQ(server.Top(aliceToken, 1)["entries"].size(), 1u);

  // A count of 1 means one neighbour on either side: rank 2 gets ranks 1 to 3, with the caller in
  // the middle at index 1.
  json around =
      server.Call("GET", "/v1/leaderboards/HIGH_SCORE_LBA/around-me?count=1", "", caraToken).body;
  ASSERT_EQ(around["entries"].size(), 3u);
  EXPECT_EQ(around["entries"][1]["userId"], cara);
  EXPECT_EQ(around["entries"][1]["rank"], 2);

  // A device that never uploaded has no entry around itself.
  auto [dan, danToken] = server.SignIn("device-dan-000000000004");
  json none = server.Call("GET", "/v1/leaderboards/HIGH_SCORE_LBA/around-me", "", danToken).body;
  EXPECT_TRUE(none["entries"].empty());
}

TEST_P(ServerApiTest, KeepsNamesAndScoresExactly) {
  auto [user, token] = server.SignIn("device-exact-00000000001");
  // 9223372036854775807 needs all 63 bits. A double holds whole numbers exactly only up to 2^53,
  // so a score that passed through one on its way would come back changed.
  const std::string max = std::to_string(std::numeric_limits<int64_t>::max());
  // Names that would do harm if they were pasted into an SQL statement or a Redis command, one
  // outside ASCII, and an empty one. All come from one user with an equal score, so each round
  // also shows that the name is replaced without a better score.
  for (const std::string& name :
       {std::string("Robert'); DROP TABLE scores;--"), std::string("x\" OR \"1\"=\"1"),
        std::string("名前テスト忍者"), std::string("*3\\r\\nFLUSHALL"), std::string("")}) {
    ASSERT_EQ(server.Upload(token, max, name).status, 200) << name;
    json top = server.Top(token);
    ASSERT_EQ(top["entries"].size(), 1u) << name;
    EXPECT_EQ(top["entries"][0]["attributes"]["NAME_ATTR"], name);
    EXPECT_EQ(top["entries"][0]["attributes"]["SCORE_ATTR"].get<int64_t>(),
              std::numeric_limits<int64_t>::max());
  }
}

/// Every refusal: its status and code, and the board exactly as it was.
TEST_P(ServerApiTest, RefusesBadRequestsAndChangesNothing) {
  auto [user, token] = server.SignIn("device-refusals-0000001");
  ASSERT_EQ(server.Upload(token, "10", "Keeper").status, 200);
  const json before = server.Top(token);

  // Correctly signed for a real user, with an expiry long past, so only its age is wrong. The next
  // token is the reverse: not expired, but signed with a different secret.
  const std::string expired = engine::LeaderboardService::SignToken(SECRET, user, 1000);
  const std::string otherSecret =
      engine::LeaderboardService::SignToken("another-secret-entirely-0123456789", user, 4102444800);
  std::string forged = token;
  // The last character is swapped for one that surely differs: '0' becomes '1', anything else
  // becomes '0'.
  forged[forged.size() - 1] = forged.back() == '0' ? '1' : '0';
  // The search starts at 4 to skip the dot that ends the "qt1." prefix, so it finds the one after
  // the user id. The result is a foreign id followed by the rest of the genuine token.
  const std::string otherUser = "qt1.ffffffffffffffffffffffff" + token.substr(token.find('.', 4));
  // Builds the body of an event; the key can be replaced to try an unknown event.
  auto event = [](const json& attrs, const std::string& key = "SCORE_EVT") {
    return json{{"eventKey", key}, {"attributes", attrs}}.dump();
  };

  struct Case {
    const char* what;
    std::string method, path, body, token;
    int status;
    std::string code;
  };
  const std::string top = "/v1/leaderboards/HIGH_SCORE_LBA/top";
  // Each row breaks one rule and is otherwise acceptable, so the code tells which check refused
  // it. The score 9223372036854775808 is one past the largest 64-bit value. The body of 5000
  // blanks is not JSON either, yet it must give 413, so size is judged before content. Rows with a
  // score of 99 would beat the stored 10, so an upload that slipped through would show on the
  // board.
  const std::vector<Case> cases = {
      {"no token", "GET", top, "", "", 401, "missing_token"},
      {"forged signature", "GET", top, "", forged, 401, "invalid_token"},
      {"another secret", "GET", top, "", otherSecret, 401, "invalid_token"},
      {"another user's id", "GET", top, "", otherUser, 401, "invalid_token"},
      {"expired", "GET", top, "", expired, 401, "token_expired"},
      {"garbage token", "GET", top, "", "not.a.token", 401, "invalid_token"},
      {"unknown board", "GET", "/v1/leaderboards/NOPE/top", "", token, 404, "unknown_leaderboard"},
      {"count 0", "GET", top + "?count=0", "", token, 400, "invalid_count"},
      {"count text", "GET", top + "?count=3;DROP", "", token, 400, "invalid_count"},
      {"count too big", "GET", top + "?count=100000", "", token, 400, "invalid_count"},
      {"negative score text", "POST", "/v1/events", event({{"SCORE_ATTR", "-5"}}), token, 400,
       "invalid_score"},
      {"negative score", "POST", "/v1/events", event({{"SCORE_ATTR", -5}}), token, 400,
       "invalid_score"},
      {"score past 64 bits", "POST", "/v1/events", event({{"SCORE_ATTR", "9223372036854775808"}}),
       token, 400, "invalid_score"},
      {"huge score", "POST", "/v1/events",
       R"({"eventKey":"SCORE_EVT","attributes":{"SCORE_ATTR":1e300}})", token, 400,
       "invalid_score"},
      {"fractional score", "POST", "/v1/events", event({{"SCORE_ATTR", 1.5}}), token, 400,
       "invalid_score"},
      {"score with text", "POST", "/v1/events", event({{"SCORE_ATTR", "12 OR 1=1"}}), token, 400,
       "invalid_score"},
      {"no score", "POST", "/v1/events", event({{"NAME_ATTR", "x"}}), token, 400, "invalid_score"},
      {"long name", "POST", "/v1/events",
       event({{"SCORE_ATTR", "99"}, {"NAME_ATTR", std::string(33, 'a')}}), token, 400,
       "invalid_name"},
      {"name with a line break", "POST", "/v1/events",
       event({{"SCORE_ATTR", "99"}, {"NAME_ATTR", "a\nb"}}), token, 400, "invalid_name"},
      {"name not text", "POST", "/v1/events", event({{"SCORE_ATTR", "99"}, {"NAME_ATTR", 7}}),
       token, 400, "invalid_name"},
      {"name not UTF-8", "POST", "/v1/events",
       "{\"eventKey\":\"SCORE_EVT\",\"attributes\":{\"SCORE_ATTR\":\"99\",\"NAME_ATTR\":"
       "\"\xff\xfe\"}}",
       token, 400, "invalid_json"},
      {"unknown attribute", "POST", "/v1/events", event({{"SCORE_ATTR", "99"}, {"RANK", 1}}), token,
       400, "invalid_attributes"},
      {"unknown event", "POST", "/v1/events", event({{"SCORE_ATTR", "99"}}, "OTHER_EVT"), token,
       400, "unknown_event"},
      {"malformed JSON", "POST", "/v1/events", "{\"eventKey\": ", token, 400, "invalid_json"},
      {"not an object", "POST", "/v1/events", "[1,2,3]", token, 400, "invalid_json"},
      {"oversized body", "POST", "/v1/events", std::string(5000, ' '), token, 413,
       "body_too_large"},
      {"wrong method", "GET", "/v1/events", "", token, 405, "method_not_allowed"},
      {"unknown path", "GET", "/v1/../../etc/passwd", "", token, 404, "not_found"},
      {"sign-in without device", "POST", "/v1/auth/device", "{}", "", 400, "invalid_device"},
      {"sign-in with a short device", "POST", "/v1/auth/device", R"({"deviceId":"abc"})", "", 400,
       "invalid_device"},
      {"sign-in with odd characters", "POST", "/v1/auth/device",
       R"({"deviceId":"abcdefghijklmnop' OR '1'='1"})", "", 400, "invalid_device"},
  };
  for (const Case& c : cases) {
    Answer a = server.Call(c.method, c.path, c.body, c.token);
    EXPECT_EQ(a.status, c.status) << c.what;
    EXPECT_EQ(a.code(), c.code) << c.what;
    // The object test comes first, so that a body that is no object is reported as a failure and
    // not indexed.
    EXPECT_TRUE(a.body.is_object() && a.body["error"].contains("message")) << c.what;
  }
  // Compares the whole answer, so a changed name, rank or country would be noticed as well as a
  // changed score.
  EXPECT_EQ(server.Top(token), before);
}

TEST_P(ServerApiTest, BoundsRequestsPerUser) {
  // The server from SetUp runs with default limits, so it is replaced by one with a burst of 3 and
  // a slow refill. Three quick uploads use up the burst and the fourth is refused.
  server.Stop();
  StartServer({"--rate", "0.5", "--burst", "3"});
  auto [user, token] = server.SignIn("device-rate-00000000001");
  auto [other, otherToken] = server.SignIn("device-rate-00000000002");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(server.Upload(token, std::to_string(i), "R").status, 200);
  Answer refused = server.Upload(token, "999", "R");
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.code(), "rate_limited");
  EXPECT_FALSE(refused.retryAfter.empty());
  // Another user is not held back, and the refused upload left nothing behind.
  json top = server.Top(otherToken);
  ASSERT_EQ(top["entries"].size(), 1u);
  // The accepted scores were 0, 1 and 2, so the best is 2; the refused 999 would have replaced it.
  EXPECT_EQ(top["entries"][0]["attributes"]["SCORE_ATTR"], 2);
}

TEST_P(ServerApiTest, RestartLosesNothing) {
  auto [user, token] = server.SignIn("device-restart-000000001");
  ASSERT_EQ(server.Upload(token, "1234", "Stayer", "81.2.69.160").status, 200);
  // The server has to end by itself with code 0 when asked to stop, before the same store is
  // opened again.
  EXPECT_EQ(server.Stop(), 0);
  StartServer();
  // The same secret still takes the old token, and the board is as it was.
  json top = server.Top(token);
  ASSERT_EQ(top["entries"].size(), 1u);
  EXPECT_EQ(top["entries"][0]["attributes"]["SCORE_ATTR"], 1234);
  EXPECT_EQ(top["entries"][0]["attributes"]["NAME_ATTR"], "Stayer");
  // The country was worked out from the address sent with the upload; this read sends none, so it
  // must have been stored.
  EXPECT_EQ(top["entries"][0]["country"], "GB");
  EXPECT_EQ(server.SignIn("device-restart-000000001").first, user);
}

// Twelve threads upload five rising scores each. Game g ends at g * 100 + 5, so the games cannot
// overlap in rank: game 11 leads with 1105 and game 0 is last with 5.
TEST_P(ServerApiTest, ServesSeveralGamesAtOnce) {
  constexpr int GAMES = 12, UPLOADS = 5;
  std::atomic<int> failures{0};
  std::vector<std::thread> games;
  for (int g = 0; g < GAMES; ++g) {
    // The game number is captured by value because the loop changes it while the threads run; the
    // rest is shared by reference and outlives them through the joins below.
    games.emplace_back([&, g] {
      auto [user, token] = server.SignIn("device-crowd-" + std::to_string(1000000000 + g));
      for (int u = 1; u <= UPLOADS; ++u)
        if (server.Upload(token, std::to_string(g * 100 + u), "Game" + std::to_string(g)).status !=
            200)
          ++failures;
    });
  }
  for (auto& t : games) t.join();
  EXPECT_EQ(failures.load(), 0);
  // The watcher only reads and never uploads, so the board holds exactly the twelve games.
  auto [user, token] = server.SignIn("device-crowd-watcher-01");
  json top = server.Top(token, 100);
  ASSERT_EQ(top["entries"].size(), static_cast<size_t>(GAMES));
  for (int r = 0; r < GAMES; ++r) {
    int g = GAMES - 1 - r;
    EXPECT_EQ(top["entries"][r]["attributes"]["SCORE_ATTR"], g * 100 + UPLOADS);
    EXPECT_EQ(top["entries"][r]["rank"], r + 1);
  }
}

// The second argument names each run after its store, so a failure shows "sqlite" or "redis" where
// an index would stand.
INSTANTIATE_TEST_SUITE_P(Stores, ServerApiTest, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

TEST(ServerCommandLine, RefusesToStartWithoutASecret) {
  testsupport::ChildProcess p;
  std::string folder = (TempRoot() / "nosecret").string();
  std::filesystem::create_directories(folder);
  // No QT_SERVER_SECRET in the environment and no --secret-file: no built-in fallback.
  unsetenv("QT_SERVER_SECRET");
  ASSERT_TRUE(p.Start({SERVER, "--listen", "127.0.0.1:0", "--store", "sqlite:" + folder + "/b.db"},
                      {}, folder + "/log"));
  // Waits up to 500 times 10 ms, five seconds, for the process to end on its own.
  for (int i = 0; i < 500 && p.running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  int status = p.Stop();
  // Tells an exit of the program's own from an end by a signal. Code 2 then marks the refusal,
  // since a server that ran and was stopped exits with 0.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::filesystem::remove_all(folder);
}

TEST(ServerTls, ServesHttpsWithACertificateAndKey) {
  std::string folder = (TempRoot() / "tls").string();
  std::filesystem::create_directories(folder);
  std::string cert = folder + "/cert.pem", key = folder + "/key.pem";
  // Makes a self-signed certificate. The client connects by IP address and checks it against the
  // certificate, so the address has to be listed as a subjectAltName.
  std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  Server server;
  ASSERT_TRUE(server.Start("sqlite:" + folder + "/board.db", folder,
                           {"--tls-cert", cert, "--tls-key", key}));
  httplib::SSLClient tls("127.0.0.1", server.port);
  // A self-signed certificate is its own issuer, so the same file serves as the client's authority
  // and verification can stay on.
  tls.set_ca_cert_path(cert.c_str());
  tls.enable_server_certificate_verification(true);
  auto r = tls.Get("/v1/health");
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200);
  // Plain HTTP is not answered on the TLS port.
  EXPECT_EQ(server.Call("GET", "/v1/health").status, 0);
  server.Stop();
  std::filesystem::remove_all(folder);
}

TEST(ServerRedisReplica, ReadsComeFromTheReplicaAndWritesFromThePrimary) {
  std::string folder = (TempRoot() / "replica").string();
  testsupport::RedisServer primary, replica;
  ASSERT_TRUE(primary.Start(folder + "/primary"));
  // The second argument is the port of the primary that this instance copies.
  ASSERT_TRUE(replica.Start(folder + "/replica", primary.port));
  Server server;
  // The limits are raised because the loop below may ask for the board up to 400 times as one
  // user, which must not end in a rate refusal.
  ASSERT_TRUE(server.Start("redis://127.0.0.1:" + std::to_string(primary.port), folder,
                           {"--read-replica", "redis://127.0.0.1:" + std::to_string(replica.port),
                            "--rate", "1000", "--burst", "1000"}));
  auto [user, token] = server.SignIn("device-replica-00000001");
  ASSERT_EQ(server.Upload(token, "321", "Mirror").status, 200);
  // The replica catches up within moments; the read is served from it.
  json top;
  // Replication is asynchronous, so an empty board is no failure yet; 400 tries at 25 ms give it
  // about ten seconds.
  for (int i = 0; i < 400; ++i) {
    top = server.Top(token);
    // Checks for "entries" first, as an error answer has none, and such an answer just leads to
    // another try.
    if (top.contains("entries") && !top["entries"].empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_EQ(top["entries"].size(), 1u);
  EXPECT_EQ(top["entries"][0]["attributes"]["SCORE_ATTR"], 321);
  // With the replica gone, reads fail clearly while uploads still reach the primary.
  replica.Stop();
  Answer down = server.Call("GET", "/v1/leaderboards/HIGH_SCORE_LBA/top", "", token);
  // Reads do not fall back to the primary, although it is still running; this also confirms that
  // the reads above were served by the replica.
  EXPECT_EQ(down.status, 503);
  EXPECT_EQ(down.code(), "store_unavailable");
  EXPECT_EQ(server.Upload(token, "400", "Mirror").status, 200);
  server.Stop();
  primary.Stop();
  std::filesystem::remove_all(folder);
}

}  // namespace
