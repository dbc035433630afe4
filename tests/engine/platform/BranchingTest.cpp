// Branches of the running program: each starts with the origin's state, reports over its own
// channel, can branch again, and writes nothing to a file.

#include "engine/platform/Branching.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "engine/platform/FileService.h"

namespace engine {
namespace {

/// Lines from the branches until `want` have come (or a few seconds passed), by branch.
std::map<int, std::vector<std::string>> Collect(size_t want) {
  std::map<int, std::vector<std::string>> got;
  size_t n = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (n < want && std::chrono::steady_clock::now() < until)
    for (Branching::Message& m : Branching::Receive(200))
      if (!m.closed) {
        got[m.branch].push_back(m.line);
        ++n;
      }
  return got;
}

// What a branch does: report the state it started with, then answer until the hub goes. "fork
// N" branches again as N, "write PATH" replaces a file.
[[noreturn]] void BranchLife(int value) {
  Branching::Report("value " + std::to_string(value));
  std::string line, error;
  while (Branching::Listen(line)) {
    if (line.rfind("fork ", 0) == 0) {
      if (Branching::Fork(std::stoi(line.substr(5)), error) == Branching::ForkResult::Branch)
        BranchLife(value + 100);
      continue;
    }
    if (line.rfind("write ", 0) == 0) {
      bool ok = FileService::ReplaceWhole(line.substr(6), "from a branch").ok();
      Branching::Report(ok ? "written" : "not written");
      continue;
    }
    Branching::Report("echo " + line);
  }
  Branching::End();
}

TEST(BranchingTest, BranchesStartFromTheOriginAndAnswerOnTheirOwnChannels) {
  if (!Branching::Supported()) GTEST_SKIP() << "no branches here";
  std::string error;
  ASSERT_TRUE(Branching::OpenHub(error)) << error;
  int value = 7;
  for (int id = 1; id <= 3; ++id) {
    value += 10;  // the origin goes on changing; each branch keeps what it had
    auto r = Branching::Fork(id, error);
    ASSERT_NE(r, Branching::ForkResult::Failed) << error;
    if (r == Branching::ForkResult::Branch) BranchLife(value);
  }
  auto first = Collect(3);
  EXPECT_EQ(first[1], std::vector<std::string>{"value 17"});
  EXPECT_EQ(first[2], std::vector<std::string>{"value 27"});
  EXPECT_EQ(first[3], std::vector<std::string>{"value 37"});
  EXPECT_FALSE(Branching::InBranch());

  // A branch of a branch has its parent's state and a channel of its own.
  ASSERT_TRUE(Branching::Send(2, "fork 20"));
  ASSERT_TRUE(Branching::Send(3, "ping"));
  auto second = Collect(2);
  EXPECT_EQ(second[20], std::vector<std::string>{"value 127"});
  EXPECT_EQ(second[3], std::vector<std::string>{"echo ping"});

  // What a branch saves never reaches the disk, though it is told all went well.
  const std::string path = ::testing::TempDir() + "branch_write_" + std::to_string(::getpid());
  ASSERT_TRUE(Branching::Send(20, "write " + path));
  EXPECT_EQ(Collect(1)[20], std::vector<std::string>{"written"});
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(Branching::Send(99, "nobody"));
  Branching::CloseHub();
}

}  // namespace
}  // namespace engine
