// The leaderboard screen against a back-end that answers only when the test says so: the
// callback chain, what each answer writes, and what an answer with errors leaves alone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/services/BackendClient.h"
#include "engine/ui/Text.h"
#include "game/services/Leaderboard.h"
#include "game/services/RandomNameTest.h"
#include "tests/support/WorldReset.h"

using engine::BackendEntry;
using engine::BackendResponse;
using game::Leaderboard;

namespace {

/// Keeps every request with its callback until the test answers it.
class ScriptedBackend : public engine::BackendClient {
 public:
  // One record serves the four kinds of request, "auth", "top", "around" and "event"; fields that
  // a kind does not use stay empty or zero.
  struct Request {
    std::string kind, code, eventKey;
    int count = 0;
    Attributes attributes;
    Callback done;
  };
  void DeviceAuthentication(Callback done) override {
    Add({"auth", "", "", 0, {}, std::move(done)});
  }
  void LeaderboardData(const std::string& code, int n, Callback done) override {
    Add({"top", code, "", n, {}, std::move(done)});
  }
  void AroundMe(const std::string& code, int n, Callback done) override {
    Add({"around", code, "", n, {}, std::move(done)});
  }
  void LogEvent(const std::string& key, const Attributes& a, Callback done) override {
    Add({"event", "", key, 0, a, std::move(done)});
  }
  // Frames bring no answers, so a test decides when and in which order the screen hears back.
  void Tick() override {}
  size_t pending() const override { return requests.size(); }
  std::string Describe() const override { return "scripted"; }

  /// Answers the oldest request, which must be of `kind`.
  void Answer(const std::string& kind, const BackendResponse& r) {
    // A failed assertion leaves this method only; the test that called it carries on.
    ASSERT_FALSE(requests.empty()) << "no request waits for an answer of kind " << kind;
    // The request leaves the queue before its callback runs, because the callback may send the
    // next request. Afterwards the queue holds just what is still waiting, including that new
    // request.
    Request req = std::move(requests.front());
    requests.pop_front();
    ASSERT_EQ(req.kind, kind);
    // A request may come without a callback; its answer is then simply dropped.
    if (req.done) req.done(r);
  }
  std::deque<Request> requests;
  // The kinds in the order they were sent. Answering takes nothing away here, unlike in
  // `requests`.
  std::vector<std::string> sent;

 private:
  void Add(Request r) {
    // Has to come before the move below, which may leave the kind empty.
    sent.push_back(r.kind);
    requests.push_back(std::move(r));
  }
};

BackendResponse Failed() {
  BackendResponse r;
  r.hasErrors = true;
  r.errorCode = "unreachable";
  return r;
}

BackendEntry Entry(const std::string& user, std::optional<int64_t> rank, const std::string& name,
                   std::optional<int64_t> score, const std::string& country) {
  BackendEntry e;
  e.userId = user;
  e.rank = rank;
  e.country = country;
  e.stringAttributes["NAME_ATTR"] = name;
  // Without a score the attribute is missing altogether, which is different from a score of 0.
  if (score) e.numberAttributes["SCORE_ATTR"] = *score;
  return e;
}

class LeaderboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DropWorld();
    dataDir = std::filesystem::temp_directory_path() /
              ("qt_leaderboard_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    engine::Application::SetPersistentDataPath(dataDir.string());
    // Preferences are static and would carry a name or score from one test into the next. After
    // this a test is a first start unless it sets "firstname" itself.
    engine::Prefs::ResetForTests();
    auto owned = std::make_unique<ScriptedBackend>();
    // The client slot owns the back-end; this pointer only lets the test answer requests, and ends
    // with the instance.
    backend = owned.get();
    engine::BackendClient::SetInstance(std::move(owned));
    scene = engine::SceneManager::CreateEmptyScene("title_menu");
    // Created ahead of the screen, whose first start builds the player's name from this object's
    // word lists.
    names = scene->CreateGameObject("Names")->AddComponent<game::RandomNameTest>();
  }
  void TearDown() override {
    testsupport::DropWorld();
    engine::Application::SetPersistentDataPath("");
    std::filesystem::remove_all(dataDir);
  }

  /// The screen with its thirteen texts, each showing "-" until written.
  Leaderboard* MakeScreen() {
    engine::GameObject* go = scene->CreateGameObject("Board");
    Leaderboard* b = go->AddComponent<Leaderboard>();
    // Three rows of name, score and country plus four texts of the player's own make thirteen. A
    // text that still shows "-" later was not written. The screen starts with the next frame, so
    // preferences set before that frame count for it.
    for (auto* field :
         {&b->name_1_text, &b->name_2_text, &b->name_3_text, &b->score_1_text, &b->score_2_text,
          &b->score_3_text, &b->country_1_text, &b->country_2_text, &b->country_3_text,
          &b->my_country_text, &b->my_name_text, &b->my_rank_text, &b->my_score_text}) {
      auto* t = scene->CreateGameObject("Text")->AddComponent<engine::Text>();
      t->SetText("-");
      *field = t;
    }
    return b;
  }
  void Frame() { engine::Engine::instance().RunFrame(1.0f / 60.0f); }
  // The handle must refer to a living text, since the result is used directly.
  static std::string T(const engine::Handle<engine::Text>& t) { return t.Get()->text(); }

  std::filesystem::path dataDir;
  ScriptedBackend* backend = nullptr;
  engine::Scene* scene = nullptr;
  game::RandomNameTest* names = nullptr;
};

TEST_F(LeaderboardTest, FirstStartMakesAndKeepsAName) {
  engine::LogCapture log;
  Leaderboard* board = MakeScreen();
  Frame();
  std::string name = engine::Prefs::GetString("name");
  EXPECT_EQ(engine::Prefs::GetInt("firstname"), 1);
  EXPECT_EQ(T(board->my_name_text), name);
  EXPECT_TRUE(log.Contains("username " + name));
  // Tries each pair from the two lists, as the name must be one word of the first followed
  // directly by one of the second.
  bool formed = false;
  for (const auto& a : names->names_1)
    for (const auto& b : names->names_2) formed = formed || a + b == name;
  EXPECT_TRUE(formed) << name;
  // The own rank is asked for at once, before any sign-in.
  EXPECT_EQ(backend->sent, std::vector<std::string>{"around"});
  EXPECT_EQ(backend->requests.front().code, "HIGH_SCORE_LBA");
  EXPECT_EQ(backend->requests.front().count, 1);

  // A second start of the screen keeps the name.
  testsupport::DropScenes();
  // The scene is new while the preferences stay, so this is a returning player: the name must be
  // read back, not made again.
  scene = engine::SceneManager::CreateEmptyScene("title_menu");
  names = scene->CreateGameObject("Names")->AddComponent<game::RandomNameTest>();
  // Removes the line of the first start, or the check for "username " below would find it.
  log.Clear();
  board = MakeScreen();
  Frame();
  EXPECT_EQ(engine::Prefs::GetString("name"), name);
  EXPECT_EQ(T(board->my_name_text), name);
  EXPECT_FALSE(log.Contains("username "));
}

TEST_F(LeaderboardTest, DefaultWordListsHaveTheirSizesAndNoRepeats) {
  EXPECT_EQ(names->names_1.size(), 93u);
  EXPECT_EQ(names->names_2.size(), 100u);
  for (const auto* list : {&names->names_1, &names->names_2}) {
    std::set<std::string> unique(list->begin(), list->end());
    // A set drops repeats, so a smaller set means that a word occurs twice in the list.
    EXPECT_EQ(unique.size(), list->size());
  }
  Leaderboard* board = MakeScreen();
  // The fixed user names are made of list words and three digits.
  for (const std::string& fixed : board->fixedCountryNames) {
    // A fixed name matches when its length is that of both words plus 3, it begins with the words,
    // and its last three characters are digits. SwiftCrane508 is built this way: ten letters, then
    // 508.
    bool formed = false;
    for (const auto& a : names->names_1)
      for (const auto& b : names->names_2)
        formed = formed ||
                 (fixed.size() == a.size() + b.size() + 3 &&
                  fixed.compare(0, a.size() + b.size(), a + b) == 0 &&
                  std::isdigit(fixed[fixed.size() - 1]) && std::isdigit(fixed[fixed.size() - 2]) &&
                  std::isdigit(fixed[fixed.size() - 3]));
    EXPECT_TRUE(formed) << fixed;
  }
}

TEST_F(LeaderboardTest, ShortScores) {
  // The suffixes begin above their limit, not at it: 1000 is written in full, 1001 becomes 1.00K,
  // and a million is still 1000.00K. 999999 divided by 1000 is 999.999 and rounds to 1000.00K as
  // well. Below the first limit a fraction is kept, as in 999.5.
  const std::pair<float, const char*> cases[] = {
      {0, "0"},        {999, "999"},         {1000, "1000"},        {1001, "1.00K"},
      {1500, "1.50K"}, {999999, "1000.00K"}, {1000000, "1000.00K"}, {2500000, "2.50M"},
      {3e9f, "3.00B"}, {999.5f, "999.5"},    {1234567, "1.23M"}};
  for (auto [score, text] : cases) EXPECT_EQ(Leaderboard::getOtherScore(score), text) << score;
}

// Walks the whole chain: showLeaderboard asks to sign in, that answer asks for the top list, the
// list triggers the upload of the own score, and a successful upload asks for the own rank. Each
// answer sends the next request, so the order of the Answer calls is part of the test.
TEST_F(LeaderboardTest, ChainSignsInReadsUploadsThenRanks) {
  // Marks the name as already made, so the start keeps "QuietFox".
  engine::Prefs::SetInt("firstname", 1);
  engine::Prefs::SetString("name", "QuietFox");
  engine::Prefs::SetInt("score", 42);
  Leaderboard* board = MakeScreen();
  Frame();
  // The start has asked for the own rank by itself. Answers go to the oldest request, so this one
  // has to be cleared before the chain begins.
  backend->Answer("around", Failed());
  board->showLeaderboard();
  BackendResponse auth;
  auth.userId = "u-me";
  backend->Answer("auth", auth);
  // Stored at once, because the rank answer at the end is matched against this id.
  EXPECT_EQ(engine::Prefs::GetString("user_id"), "u-me");

  BackendResponse top;
  // Three entries with ranks 1, 2 and 5: a row is chosen by rank, not by position in the answer,
  // or the third entry would land in row 3. The first score does not fit in 32 bits.
  top.entries = {Entry("u1", 1, "SwiftCrane508", 3000000000, "US"),
                 Entry("u2", 2, "Kite", 1500, "DE"), Entry("u5", 5, "Five", 10, "FR")};
  backend->Answer("top", top);
  // The upload went out before the rows were written, with the best score as decimal text.
  ASSERT_EQ(backend->requests.size(), 1u);
  EXPECT_EQ(backend->requests.front().kind, "event");
  EXPECT_EQ(backend->requests.front().eventKey, "SCORE_EVT");
  EXPECT_EQ(backend->requests.front().attributes,
            (engine::BackendClient::Attributes{{"SCORE_ATTR", "42"}, {"NAME_ATTR", "QuietFox"}}));
  // Ranks 1 and 2 fill their rows; rank 5 leaves row 3 as it was. A fixed name shows its
  // fixed country.
  EXPECT_EQ(T(board->name_1_text), "SwiftCrane508");
  EXPECT_EQ(T(board->score_1_text), "3.00B");
  // The answer said "US", but the name is one of the fixed ones, so its own country wins. "Kite"
  // is not and shows the "DE" it came with.
  EXPECT_EQ(T(board->country_1_text), "BR");
  EXPECT_EQ(T(board->name_2_text), "Kite");
  EXPECT_EQ(T(board->score_2_text), "1.50K");
  EXPECT_EQ(T(board->country_2_text), "DE");
  EXPECT_EQ(T(board->name_3_text), "-");
  EXPECT_EQ(T(board->score_3_text), "-");

  backend->Answer("event", BackendResponse{});
  EXPECT_EQ(T(board->my_score_text), "42");
  BackendResponse around;
  // The own entry comes second on purpose of the check: it must be found by its user id, so taking
  // the first entry would show rank 3 and "NL".
  around.entries = {Entry("u-other", 3, "Other", 50, "NL"), Entry("u-me", 4, "QuietFox", 42, "SE")};
  backend->Answer("around", around);
  EXPECT_EQ(T(board->my_rank_text), "4. ");
  EXPECT_EQ(T(board->my_name_text), "QuietFox");
  EXPECT_EQ(T(board->my_country_text), "SE");
  // The rank is the last link; nothing may be asked for after it.
  EXPECT_TRUE(backend->requests.empty());
}

TEST_F(LeaderboardTest, AnswersWithErrorsEndTheChainQuietly) {
  engine::Prefs::SetInt("firstname", 1);
  engine::Prefs::SetString("user_id", "u-me");
  Leaderboard* board = MakeScreen();
  Frame();
  backend->Answer("around", Failed());
  // A failed sign-in still goes on to the board, and keeps the stored user id.
  board->showLeaderboard();
  // The failed answer carries no user id, and writing it anyway would wipe the stored one that the
  // rank lookup needs.
  backend->Answer("auth", Failed());
  EXPECT_EQ(engine::Prefs::GetString("user_id"), "u-me");
  backend->Answer("top", Failed());
  EXPECT_TRUE(backend->requests.empty()) << "an answer with errors must end the chain";
  EXPECT_EQ(T(board->name_1_text), "-");

  // A failed upload asks for no rank.
  board->initLeaderboardScores();
  // An empty list without errors still leads to the upload; it is the failed upload that stops the
  // chain here.
  backend->Answer("top", BackendResponse{});
  backend->Answer("event", Failed());
  EXPECT_TRUE(backend->requests.empty());
}

TEST_F(LeaderboardTest, AroundMeWithoutOwnEntryChangesNothing) {
  engine::Prefs::SetInt("firstname", 1);
  engine::Prefs::SetString("user_id", "u-me");
  engine::Prefs::SetString("name", "QuietFox");
  Leaderboard* board = MakeScreen();
  Frame();
  BackendResponse around;
  // Holds another player's entry only. The own texts must keep their "-" and not take over a
  // stranger's rank.
  around.entries = {Entry("u-other", 1, "Other", 50, "NL")};
  backend->Answer("around", around);
  EXPECT_EQ(T(board->my_rank_text), "-");
  EXPECT_EQ(T(board->my_country_text), "-");
  // An own entry without a rank shows just the separator.
  board->initMyRank();
  around.entries = {Entry("u-me", std::nullopt, "QuietFox", 5, "SE")};
  backend->Answer("around", around);
  // The text is the rank followed by ". ", so a rank of 4 gives "4. " and a missing one leaves the
  // separator alone.
  EXPECT_EQ(T(board->my_rank_text), ". ");
}

TEST_F(LeaderboardTest, BestScoreFollowsThePreferenceEveryFrame) {
  engine::Prefs::SetInt("firstname", 1);
  Leaderboard* board = MakeScreen();
  Frame();
  EXPECT_EQ(T(board->my_score_text), "0");
  // Changes the preference behind the screen's back; the next frame has to pick it up with no call
  // to the screen.
  engine::Prefs::SetInt("score", 17);
  Frame();
  EXPECT_EQ(T(board->my_score_text), "17");
  EXPECT_EQ(board->new_coins, 17);
}

TEST_F(LeaderboardTest, AnswerAfterTheScreenIsGoneDoesNothing) {
  engine::Prefs::SetInt("firstname", 1);
  Leaderboard* board = MakeScreen();
  Frame();
  board->showLeaderboard();
  // Two requests are waiting now, the rank from the start and the sign-in, and their callbacks
  // outlive the screen they were made for. They have to notice that it is gone before they touch
  // its texts.
  testsupport::DropScenes();
  BackendResponse auth;
  auth.userId = "u-late";
  backend->Answer("around", BackendResponse{});
  backend->Answer("auth", auth);
  // The id is still worth keeping without a screen, but the chain ends here: no top list is
  // requested.
  EXPECT_EQ(engine::Prefs::GetString("user_id"), "u-late");
  EXPECT_TRUE(backend->requests.empty());
}

TEST_F(LeaderboardTest, NewNameReplacesTheShownOne) {
  engine::Prefs::SetInt("firstname", 1);
  engine::Prefs::SetString("name", "OldName");
  Leaderboard* board = MakeScreen();
  Frame();
  board->getNewUsername();
  EXPECT_NE(engine::Prefs::GetString("name"), "OldName");
  // No frame has run since the call, so the text must change together with the preference.
  EXPECT_EQ(T(board->my_name_text), engine::Prefs::GetString("name"));
}

}  // namespace
