#include "engine/platform/FileService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class FileServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/qt-files-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    _dir = t;
    _file = _dir + "/store.bin";
  }
  void TearDown() override {
    FileService::SetReplaceListener(nullptr);
    fs::remove_all(_dir);
  }
  std::string Contents() const {
    std::ifstream in(_file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(_dir)) out.push_back(e.path().filename().string());
    return out;
  }
  std::string _dir, _file;
};

TEST_F(FileServiceTest, ReplaceWritesTheWholeFileAndLeavesNothingElse) {
  ASSERT_TRUE(FileService::ReplaceWhole(_file, std::string(5000, 'a')));
  const std::string binary("b\0c\n", 4);
  ASSERT_TRUE(FileService::ReplaceWhole(_file, binary));
  EXPECT_EQ(Contents(), binary) << "nothing of the longer file may stay";
  EXPECT_EQ(Names(), std::vector<std::string>{"store.bin"});
  struct stat st {};
  ASSERT_EQ(stat(_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "player files are the player's alone";

  FileReadResult back = FileService::ReadWhole(_file, 4);
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(back.data, binary);
}

TEST_F(FileServiceTest, AFailedStepKeepsTheOldFileAndRemovesTheTemporary) {
  ASSERT_TRUE(FileService::ReplaceWhole(_file, std::string_view("old")));
  struct Case {
    FileStep step;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {FileStep::CreateTemporary, EACCES, "cannot create a temporary file for"},
      {FileStep::Write, ENOSPC, "cannot write"},
      {FileStep::Sync, EIO, "cannot flush"},
      {FileStep::Rename, EXDEV, "cannot rename the new file over"},
  };
  for (const Case& c : cases) {
    ScopedFileFault fault(c.step, c.code);
    FileWriteResult r = FileService::ReplaceWhole(_file, std::string_view("new"));
    EXPECT_FALSE(r) << c.says;
    EXPECT_EQ(r.errorCode, c.code) << c.says;
    EXPECT_EQ(r.error.find(std::string(c.says) + " " + _file + ": "), 0u) << r.error;
    EXPECT_EQ(fault.hits(), 1) << c.says;
    EXPECT_EQ(Contents(), "old") << c.says;
    EXPECT_EQ(Names(), std::vector<std::string>{"store.bin"}) << c.says;
  }
}

TEST_F(FileServiceTest, AFolderThatCannotBeFlushedStillCountsAsWritten) {
  std::vector<std::string> replaced;
  FileService::SetReplaceListener([&](const std::string& p) { replaced.push_back(p); });
  LogCapture log;
  {
    ScopedFileFault fault(FileStep::SyncFolder, EIO);
    EXPECT_TRUE(FileService::ReplaceWhole(_file, std::string_view("new")));
  }
  EXPECT_EQ(Contents(), "new");
  EXPECT_EQ(log.Count("[files] cannot flush the folder of " + _file), 1u);
  {
    ScopedFileFault fault(FileStep::Write, ENOSPC);
    EXPECT_FALSE(FileService::ReplaceWhole(_file, std::string_view("lost")));
  }
  EXPECT_EQ(replaced, std::vector<std::string>{_file}) << "only a replace that happened is told";
}

TEST_F(FileServiceTest, FaultsCanAimAtOneFileAndALaterOccurrence) {
  ScopedFileFault fault(FileStep::Write, ENOSPC, "store.bin", 1);
  EXPECT_TRUE(FileService::ReplaceWhole(_dir + "/other", std::string_view("x")));
  EXPECT_TRUE(FileService::ReplaceWhole(_file, std::string_view("first")));
  EXPECT_FALSE(FileService::ReplaceWhole(_file, std::string_view("second")));
  EXPECT_EQ(Contents(), "first");
}

TEST_F(FileServiceTest, ReadsAreCappedAndSayWhyTheyFailed) {
  using Status = FileReadResult::Status;
  std::ofstream(_file, std::ios::binary) << std::string(100, 'x');
  fs::create_directory(_dir + "/folder");

  EXPECT_EQ(FileService::ReadWhole(_file, 100).status, Status::Ok);
  EXPECT_EQ(FileService::ReadWhole(_file, 99).status, Status::TooLarge);
  EXPECT_TRUE(FileService::ReadWhole(_file, 99).data.empty()) << "nothing of a refused file";
  EXPECT_EQ(FileService::ReadWhole(_dir + "/none", 100).status, Status::Missing);
  EXPECT_EQ(FileService::ReadWhole(_dir + "/folder", 100).status, Status::Failed);
  {
    ScopedFileFault fault(FileStep::Open, EACCES);
    FileReadResult r = FileService::ReadWhole(_file, 100);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(r.errorCode, EACCES);
  }
  {
    ScopedFileFault fault(FileStep::Read, EIO);
    FileReadResult r = FileService::ReadWhole(_file, 100);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_NE(r.error.find("cannot read " + _file), std::string::npos) << r.error;
  }
}

TEST(FileServiceNames, TemporariesSitHiddenBesideTheirTarget) {
  EXPECT_EQ(FileService::TemporaryPrefix("/d/save.dat"), "/d/.save.dat.tmp.");
  EXPECT_EQ(FileService::TemporaryPrefix("prefs.json"), "./.prefs.json.tmp.");
  EXPECT_EQ(FileService::TemporaryPrefix("/top"), "/.top.tmp.");
}

}  // namespace
}  // namespace engine
