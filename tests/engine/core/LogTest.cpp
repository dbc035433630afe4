/*
 * Checks where a log line goes: to listeners, to stderr and to an open file. Log is shared by the
 * whole process, so each test that changes the echo, the console level or the listener list puts
 * it back before it ends. LogCapture gathers lines for as long as it is in scope, and the tests
 * use it to see what listeners receive.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Opens the file anew on each call, so it sees what has reached the file and not what a writer
// still holds in its buffer.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LogTest, TaggedLinesReachListenersWithTheirLevel) {
  std::vector<std::pair<Log::Level, std::string>> got;
  // The listener writes into a local of this test, so it has to be removed before the function
  // returns. Here the removal also proves that later lines no longer arrive.
  int id = Log::AddListener([&](Log::Level l, const std::string& s) { got.emplace_back(l, s); });
  Log::Info("physics", "step");
  Log::Warning("assets", "missing sprite");
  Log::Error("prefs", "damaged");
  Log::Write("MYTAG StartingCap i = 0");
  Log::RemoveListener(id);
  Log::Info("physics", "after removal");

  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], std::pair(Log::Level::Info, std::string("[physics] step")));
  EXPECT_EQ(got[1], std::pair(Log::Level::Warning, std::string("[assets] missing sprite")));
  EXPECT_EQ(got[2], std::pair(Log::Level::Error, std::string("[prefs] damaged")));
  // A line written without a tag or level goes out unchanged and counts as Info.
  EXPECT_EQ(got[3], std::pair(Log::Level::Info, std::string("MYTAG StartingCap i = 0")));
}

TEST(LogTest, CaptureCountsLinesContainingText) {
  LogCapture outer;
  {
    LogCapture inner;
    Log::Write("[prefs] damaged file");
    Log::Write("[prefs] damaged file again");
    EXPECT_EQ(inner.Count("damaged"), 2u);
    EXPECT_TRUE(inner.Contains("again"));
    EXPECT_FALSE(inner.Contains("[physics]"));
    inner.Clear();
    EXPECT_EQ(inner.lines().size(), 0u);
  }
  Log::Write("after inner");
  // Captures nest: the outer one got both lines from the inner block and the one after it, and
  // clearing the inner one took nothing away from it.
  EXPECT_EQ(outer.lines().size(), 3u);
}

TEST(LogTest, FileGetsEveryLineAtOnce) {
  char dirTemplate[] = "/tmp/qt-log-XXXXXX";
  // mkdtemp fills in the X characters in place, so the template must be a writable array and not a
  // pointer to a literal.
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  std::string path = std::string(dirTemplate) + "/run.log";
  ASSERT_TRUE(Log::OpenFile(path));
  Log::SetEchoToStderr(false);
  Log::Info("core", "one");
  // Read while still open: lines must not wait in a buffer.
  EXPECT_EQ(ReadFile(path), "[core] one\n");
  Log::Write("two");
  Log::CloseFile();
  Log::Write("not in the file");
  Log::SetEchoToStderr(true);
  EXPECT_EQ(ReadFile(path), "[core] one\ntwo\n");
  // Opening fails when the folder does not exist; missing folders are not created.
  EXPECT_FALSE(Log::OpenFile(std::string(dirTemplate) + "/no/such/folder/run.log"));
  std::filesystem::remove_all(dirTemplate);
}

TEST(LogTest, SilencedStderrStillFeedsListeners) {
  LogCapture capture;
  Log::SetEchoToStderr(false);
  testing::internal::CaptureStderr();
  Log::Write("quiet line");
  // Fetching the text also ends the capture, so a second one has to be started for the loud line.
  std::string quiet = testing::internal::GetCapturedStderr();
  Log::SetEchoToStderr(true);
  testing::internal::CaptureStderr();
  Log::Write("loud line");
  std::string loud = testing::internal::GetCapturedStderr();

  EXPECT_EQ(quiet, "");
  EXPECT_EQ(loud, "loud line\n");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"quiet line", "loud line"}));
}

TEST(LogTest, ConsoleShowsOnlyLinesAtItsLevelWhileListenersGetAll) {
  LogCapture capture;
  Log::SetConsoleLevel(Log::Level::Warning);
  testing::internal::CaptureStderr();
  Log::Write("MYTAG AddPoints 1");
  Log::Info("scene", "loaded game_base");
  Log::Warning("audio", "no audio device");
  Log::Error("assets", "broken");
  std::string shown = testing::internal::GetCapturedStderr();
  // Put back before the checks, so that a failed expectation cannot leave later tests with a
  // quieter console. The untagged line is Info and is hidden together with the "scene" line, which
  // leaves two of the four on stderr.
  Log::SetConsoleLevel(Log::Level::Info);

  EXPECT_EQ(shown, "[audio] no audio device\n[assets] broken\n");
  EXPECT_EQ(capture.lines().size(), 4u);
}

TEST(LogTest, ListenerThatLogsDoesNotRecurse) {
  LogCapture capture;
  int calls = 0;
  int id = Log::AddListener([&](Log::Level, const std::string& line) {
    ++calls;
    // Logs from inside the callback. If this line reached the listeners, the callback would call
    // itself without end.
    Log::Write("echo of " + line);
  });
  Log::SetEchoToStderr(false);
  Log::Write("first");
  Log::SetEchoToStderr(true);
  Log::RemoveListener(id);
  EXPECT_EQ(calls, 1);
  // Nested lines skip the listeners, so the capture sees only the outer line.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"first"}));
}

TEST(LogTest, ListenersMayChangeTheListWhileCalled) {
  std::vector<std::string> order;
  // Declared ahead of the callbacks, which capture them by reference, because the ids are known
  // only once AddListener returns.
  int second = 0, late = 0;
  int first = Log::AddListener([&](Log::Level, const std::string&) {
    order.push_back("first");
    Log::RemoveListener(second);  // removed before its turn: not called
    late = Log::AddListener([&](Log::Level, const std::string&) { order.push_back("late"); });
  });
  second = Log::AddListener([&](Log::Level, const std::string&) { order.push_back("second"); });
  int self = 0;
  self = Log::AddListener([&](Log::Level, const std::string&) {
    order.push_back("self");
    Log::RemoveListener(self);
  });
  Log::SetEchoToStderr(false);
  // Line "a" calls first, which removes second and adds late, and then self, which removes itself.
  // After first is removed as well, line "b" finds late alone, which gives the order first, self,
  // late.
  Log::Write("a");
  Log::RemoveListener(first);
  Log::Write("b");
  Log::SetEchoToStderr(true);
  // "late" joined during line "a": it hears only "b".
  Log::RemoveListener(late);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "self", "late"}));
}

}  // namespace
}  // namespace engine
