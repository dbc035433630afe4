/*
 * Exercises whole-file replacement, capped reads, checked outputs, appending, the sweep of stale
 * temporaries and background writes on real files. The fixture gives each test a fresh folder and
 * a target path inside it, and the results are checked with plain streams and listings of that
 * folder. Disk errors are injected by scoped faults, which fail a chosen step with a chosen errno
 * for as long as they live, so the scope of a fault decides which calls it touches. Answers to
 * background writes arrive only once the test calls FlushWrites or DeliverWrites.
 */
#include "engine/platform/FileService.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class FileServiceTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the X characters in place, so the template has to be a writable array and the
  // path is copied only after the call.
  void SetUp() override {
    char t[] = "/tmp/qt-files-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    _dir = t;
    _file = _dir + "/store.bin";
  }
  // The listener belongs to the service, not to the fixture, and tests install lambdas that hold
  // references to their locals. Dropping it here keeps a later test's replace from calling into a
  // stack frame that is gone.
  void TearDown() override {
    FileService::SetReplaceListener(nullptr);
    fs::remove_all(_dir);
  }
  // Binary mode keeps null bytes and line ends as they are. A missing file gives an empty string,
  // the same as an empty one.
  std::string Contents() const {
    std::ifstream in(_file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The order of a directory listing is unspecified, so a result with more than one name must be
  // sorted before it is compared.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(_dir)) out.push_back(e.path().filename().string());
    return out;
  }
  std::string _dir, _file;
};

TEST_F(FileServiceTest, ReplaceWritesTheWholeFileAndLeavesNothingElse) {
  // The first file is much longer than the second: writing 4 bytes over the 5000 in place would
  // leave 4996 old ones behind.
  ASSERT_TRUE(FileService::ReplaceWhole(_file, std::string(5000, 'a')));
  // The explicit length is needed because the text holds a null byte; without it the string would
  // end after "b".
  const std::string binary("b\0c\n", 4);
  ASSERT_TRUE(FileService::ReplaceWhole(_file, binary));
  EXPECT_EQ(Contents(), binary) << "nothing of the longer file may stay";
  EXPECT_EQ(Names(), std::vector<std::string>{"store.bin"});
  struct stat st {};
  ASSERT_EQ(stat(_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "player files are the player's alone";

  // The limit equals the file's size, which shows that the cap is inclusive.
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
  // The steps stand in the order a replace takes them, and even the last one, the rename, must
  // leave the old contents readable.
  const Case cases[] = {
      {FileStep::CreateTemporary, EACCES, "cannot create a temporary file for"},
      {FileStep::Write, ENOSPC, "cannot write"},
      {FileStep::Sync, EIO, "cannot flush"},
      {FileStep::Rename, EXDEV, "cannot rename the new file over"},
  };
  for (const Case& c : cases) {
    // The fault ends with each turn of the loop, so one case cannot leak into the next.
    ScopedFileFault fault(c.step, c.code);
    FileWriteResult r = FileService::ReplaceWhole(_file, std::string_view("new"));
    EXPECT_FALSE(r) << c.says;
    EXPECT_EQ(r.errorCode, c.code) << c.says;
    // Position 0 means that the message starts with these words, the path and a colon; what
    // follows is left open.
    EXPECT_EQ(r.error.find(std::string(c.says) + " " + _file + ": "), 0u) << r.error;
    // One hit proves that the step was reached and that the replace did not try it again.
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
    // Flushing the folder comes after the rename, when the new contents are already in place. The
    // result is therefore a success and the trouble goes to the log, once.
    ScopedFileFault fault(FileStep::SyncFolder, EIO);
    EXPECT_TRUE(FileService::ReplaceWhole(_file, std::string_view("new")));
  }
  EXPECT_EQ(Contents(), "new");
  EXPECT_EQ(log.Count("[files] cannot flush the folder of " + _file), 1u);
  {
    ScopedFileFault fault(FileStep::Write, ENOSPC);
    EXPECT_FALSE(FileService::ReplaceWhole(_file, std::string_view("lost")));
  }
  // Two replaces were tried while the listener was set, but the second failed at its write, so a
  // single path is expected.
  EXPECT_EQ(replaced, std::vector<std::string>{_file}) << "only a replace that happened is told";
}

TEST_F(FileServiceTest, FaultsCanAimAtOneFileAndALaterOccurrence) {
  // The last argument lets one matching write pass before the fault strikes. The write to "other"
  // does not match and uses nothing up, "first" takes the free pass, and "second" fails.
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
  // 100 bytes against a limit of 99: one byte too many refuses the whole file instead of cutting
  // it short.
  EXPECT_EQ(FileService::ReadWhole(_file, 99).status, Status::TooLarge);
  EXPECT_TRUE(FileService::ReadWhole(_file, 99).data.empty()) << "nothing of a refused file";
  EXPECT_EQ(FileService::ReadWhole(_dir + "/none", 100).status, Status::Missing);
  // The folder exists, so this must not be reported as Missing.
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

TEST_F(FileServiceTest, ProbesSayWhatAReadWouldWithoutReading) {
  using Status = FileReadResult::Status;
  std::ofstream(_file, std::ios::binary) << std::string(100, 'x');
  EXPECT_EQ(FileService::Probe(_file, 100).status, Status::Ok);
  EXPECT_TRUE(FileService::Probe(_file, 100).data.empty());
  EXPECT_EQ(FileService::Probe(_file, 99).status, Status::TooLarge);
  EXPECT_EQ(FileService::Probe(_dir + "/none", 100).status, Status::Missing);
  // A device like this one has no useful size to hold against the limit and never reaches an end,
  // so it has to be refused for what it is, before a read starts.
  EXPECT_EQ(FileService::Probe("/dev/zero", 100).status, Status::Failed);
  EXPECT_EQ(FileService::ReadWhole("/dev/zero", 100).status, Status::Failed) << "never read";
}

// What the player asked the program to write: a file is replaced whole, a device or a pipe is
// written into (never replaced), a link writes the file it names, and every failure says so.
TEST_F(FileServiceTest, OutputsAreCheckedAndNeverReplaceADevice) {
  ASSERT_TRUE(FileService::WriteOutput(_file, std::string_view("report")));
  EXPECT_EQ(Contents(), "report");
  fs::create_symlink(_file, _dir + "/link");
  // Renaming a temporary over the link's own path would swap the link for a plain file and leave
  // the target at "report".
  ASSERT_TRUE(FileService::WriteOutput(_dir + "/link", std::string_view("through")));
  EXPECT_TRUE(fs::is_symlink(_dir + "/link")) << "the link stays a link";
  EXPECT_EQ(Contents(), "through");
  EXPECT_TRUE(FileService::WriteOutput("/dev/null", std::string_view("gone")));
  struct stat before {};
  // Writes to /dev/full fail with ENOSPC by design, which gives a real disk-full error without an
  // injected fault.
  ASSERT_EQ(::stat("/dev/full", &before), 0);
  FileWriteResult full = FileService::WriteOutput("/dev/full", std::string_view("x"));
  EXPECT_FALSE(full);
  EXPECT_EQ(full.errorCode, ENOSPC);
  EXPECT_NE(full.error.find("/dev/full"), std::string::npos) << full.error;
  struct stat after {};
  ASSERT_EQ(::stat("/dev/full", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode)) << "a device is never replaced by a file";
  fs::create_directory(_dir + "/folder");
  EXPECT_FALSE(FileService::WriteOutput(_dir + "/folder", std::string_view("x")));
  // The parent folders are not created on demand; a missing one is a failure.
  EXPECT_FALSE(FileService::WriteOutput(_dir + "/no/such/file", std::string_view("x")));
}

TEST_F(FileServiceTest, AnAppendedFileKeepsItsFirstFailure) {
  AppendFile log;
  ASSERT_TRUE(log.Open(_file));
  EXPECT_TRUE(log.Write("one\n"));
  {
    ScopedFileFault fault(FileStep::Write, ENOSPC, "store.bin");
    EXPECT_FALSE(log.Write("two\n"));
  }
  // The fault has already ended here, so this refusal can only come from the failure the file
  // object remembers.
  EXPECT_FALSE(log.Write("three\n")) << "nothing after a lost line";
  FileWriteResult closed = log.Close();
  EXPECT_EQ(closed.errorCode, ENOSPC);
  EXPECT_EQ(Contents(), "one\n");
  {
    ScopedFileFault fault(FileStep::Sync, EIO);
    // Opening the same object again starts afresh: the earlier ENOSPC no longer blocks the write
    // below.
    ASSERT_TRUE(log.Open(_file));
    EXPECT_TRUE(log.Write("x"));
    EXPECT_EQ(log.Close().errorCode, EIO) << "a failed flush at the end is a failure too";
  }
  AppendFile nowhere;
  EXPECT_FALSE(nowhere.Open(_dir + "/no/such/file"));
  EXPECT_FALSE(nowhere.failure().ok());
}

// A replace killed half-way leaves its temporary; the owner of the file sweeps them at the next
// start: its own names only, never a temporary that a running replace still holds.
TEST_F(FileServiceTest, StaleTemporariesOfAFileAndOnlyThoseAreRemoved) {
  std::string save = _dir + "/save.dat";
  // The first two names match the service's own form, six letters or digits after the prefix. The
  // other two are found only through the extra patterns passed to the sweep, one with six X
  // characters and one with a process number.
  std::vector<std::string> ours = {".save.dat.tmp.Ab3xYz", ".save.dat.tmp.000000",
                                   ".save.dat.Qw3rTy", "save.dat.tmp.4242"};
  // Each name breaks one condition: the file itself, five characters, seven, a hyphen, two names
  // of other files, a letter in the process number, and lastly a link and a folder whose names do
  // fit.
  std::vector<std::string> others = {"save.dat",
                                     ".save.dat.tmp.Ab3xY",
                                     ".save.dat.tmp.Ab3xYz1",
                                     ".save.dat.tmp.Ab-xYz",
                                     ".prefs.json.tmp.Ab3xYz",
                                     "notes.tmp.Ab3xYz",
                                     "save.dat.tmp.42a",
                                     ".save.dat.tmp.link00",
                                     ".save.dat.tmp.dir000"};
  for (const std::string& n : ours) std::ofstream(_dir + "/" + n) << "half";
  for (const std::string& n : others)
    if (n != ".save.dat.tmp.link00" && n != ".save.dat.tmp.dir000")
      std::ofstream(_dir + "/" + n) << "keep";
  fs::create_symlink(_file, _dir + "/.save.dat.tmp.link00");
  fs::create_directory(_dir + "/.save.dat.tmp.dir000");
  // A replace still writing holds its temporary locked.
  std::string busy = _dir + "/.save.dat.tmp.Busy01";
  std::ofstream(busy) << "writing";
  int held = ::open(busy.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // A flock lock belongs to the open file description, so the sweep meets it as a conflict even
  // though it runs in the same process.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // This name fits the pattern in full; the lock alone spares it.
  others.push_back(".save.dat.tmp.Busy01");

  EXPECT_EQ(FileService::RemoveStaleTemporaries(save, {".save.dat.XXXXXX", "save.dat.tmp.<pid>"}),
            static_cast<int>(ours.size()));
  ::close(held);
  std::vector<std::string> left = Names();
  std::sort(left.begin(), left.end());
  std::sort(others.begin(), others.end());
  EXPECT_EQ(left, others);
  EXPECT_EQ(FileService::RemoveStaleTemporaries(_dir + "/no/such/save.dat"), 0);
}

// Holds the writer inside its first write until released, so a test can queue behind it.
class HeldWriter {
 public:
  // The hook runs at the steps of a replace, and returning 0 injects no error. Creating the
  // temporary is where it blocks, so a held write has put nothing on the disk yet. Waiting gives
  // up the mutex, which lets the test thread read the state and release it.
  HeldWriter()
      : _fault([this](FileStep step, const std::string& path) {
          if (step != FileStep::CreateTemporary) return 0;
          std::unique_lock lock(_m);
          _started.push_back(path.substr(path.rfind('/') + 1));
          _offThread = _offThread || std::this_thread::get_id() != _main;
          _cv.wait(lock, [this] { return _released; });
          return 0;
        }) {}
  // Ending the fault lets queued writes finish, and they would wait forever if the hook still held
  // them, so the release must come first.
  ~HeldWriter() { Release(); }
  void Release() {
    {
      std::lock_guard lock(_m);
      _released = true;
    }
    _cv.notify_all();
  }
  // Polls without a time limit, so a write must already be queued when this is called.
  void WaitForFirst() {
    for (;;) {
      {
        std::lock_guard lock(_m);
        if (!_started.empty()) return;
      }
      std::this_thread::yield();
    }
  }
  std::vector<std::string> started() {
    std::lock_guard lock(_m);
    return _started;
  }
  bool offThread() {
    std::lock_guard lock(_m);
    return _offThread;
  }

 private:
  std::mutex _m;
  std::condition_variable _cv;
  bool _released = false, _offThread = false;
  std::vector<std::string> _started;
  std::thread::id _main = std::this_thread::get_id();
  // Declared last so that it is built after the state its hook uses and destroyed before it.
  ScopedFileFault _fault;
};

TEST_F(FileServiceTest, BackgroundWritesLandInOrderAndReportOnTheMainLoop) {
  const std::string other = _dir + "/other.bin";
  std::vector<std::string> told, replaced;
  FileService::SetReplaceListener([&](const std::string& p) { replaced.push_back(p); });
  auto done = [&](std::string name) {
    // The name is captured by value because the answer comes after done() has returned.
    return [&told, name](const FileWriteResult& r) { told.push_back(name + (r ? "" : " failed")); };
  };
  {
    HeldWriter held;
    FileService::ReplaceInBackground(_file, "1", done("a1"));
    // Once a1 has started it can no longer be dropped for a newer write, which makes the outcome
    // below predictable.
    held.WaitForFirst();
    // a2 waits behind a1 and is dropped for a3; b1 comes between a3 and a4.
    FileService::ReplaceInBackground(_file, "2", done("a2"));
    FileService::ReplaceInBackground(_file, "3", done("a3"));
    FileService::ReplaceInBackground(other, "b", done("b1"));
    FileService::ReplaceInBackground(_file, "4", done("a4"));
    EXPECT_TRUE(FileService::WritesPending());
    EXPECT_TRUE(told.empty()) << "no answer before the disk's";
    held.Release();
    // Flushing before the release would wait on a writer that is itself waiting.
    FileService::FlushWrites();
    EXPECT_EQ(held.started(),
              (std::vector<std::string>{"store.bin", "store.bin", "other.bin", "store.bin"}));
    EXPECT_TRUE(held.offThread()) << "the disk is waited for off the main loop";
  }
  EXPECT_FALSE(FileService::WritesPending());
  // Five answers for four writes: a2 is told of success although its bytes were skipped, since a3
  // replaced them. The listener below hears only the four real replaces.
  EXPECT_EQ(told, (std::vector<std::string>{"a1", "a2", "a3", "b1", "a4"}));
  EXPECT_EQ(replaced, (std::vector<std::string>{_file, _file, other, _file}));
  EXPECT_EQ(Contents(), "4");

  // A replace made at once comes after everything queued before it.
  FileService::ReplaceInBackground(_file, "queued");
  ASSERT_TRUE(FileService::ReplaceWhole(_file, std::string_view("now")));
  FileService::FlushWrites();
  EXPECT_EQ(Contents(), "now");
}

TEST_F(FileServiceTest, ABackgroundWriteThatFailsSaysSoAndKeepsTheOldFile) {
  ASSERT_TRUE(FileService::ReplaceWhole(_file, std::string_view("old")));
  FileWriteResult told;
  int calls = 0;
  {
    ScopedFileFault full(FileStep::Write, ENOSPC, "store.bin");
    FileService::ReplaceInBackground(_file, "new", [&](const FileWriteResult& r) {
      told = r;
      ++calls;
    });
    // Ending the fault lets what was queued under it finish under it.
  }
  // The write is already over at this point; only its answer is still held back.
  EXPECT_EQ(calls, 0) << "answers wait for the main loop";
  FileService::DeliverWrites();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(told.errorCode, ENOSPC);
  EXPECT_EQ(told.error.find("cannot write " + _file), 0u) << told.error;
  EXPECT_EQ(Contents(), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"store.bin"});
}

TEST(FileServiceNames, TemporariesSitHiddenBesideTheirTarget) {
  EXPECT_EQ(FileService::TemporaryPrefix("/d/save.dat"), "/d/.save.dat.tmp.");
  // A bare name gets "./", so that the temporary lands in the same folder as its target.
  EXPECT_EQ(FileService::TemporaryPrefix("prefs.json"), "./.prefs.json.tmp.");
  EXPECT_EQ(FileService::TemporaryPrefix("/top"), "/.top.tmp.");
}

}  // namespace
}  // namespace engine
