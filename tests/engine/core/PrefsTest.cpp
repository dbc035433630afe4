/*
 * Checks that preferences survive being saved, reloaded, damaged or refused by the disk. Prefs
 * keeps its values in memory, marks them dirty on a change, and moves them to and from prefs.json
 * in the persistent data folder. The fixture gives each test its own temporary folder, and
 * ResetForTests drops the values in memory so that the next access reads the file again, much like
 * a new start of the program. Tests therefore follow the pattern set, save, reset, read.
 */
#include "engine/core/Prefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/FileService.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  // Binary mode keeps the bytes as they are, so that exact comparisons, including the closing
  // newline, hold on any platform.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before the caller goes on to read it through Prefs.
  std::ofstream(path, std::ios::binary) << text;
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/qt-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    _dir = t;
    _file = _dir + "/prefs.json";
    Application::SetPersistentDataPath(_dir);
    // Comes after the path is set: values left from an earlier test are dropped, and the first
    // access then looks in the new folder.
    Prefs::ResetForTests();
  }
  void TearDown() override {
    Prefs::ResetForTests();
    Application::SetPersistentDataPath("");
    fs::remove_all(_dir);
  }
  // Everything in the folder but prefs.json itself (left-over temporary files).
  std::vector<std::string> Strays() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(_dir))
      if (e.path().filename() != "prefs.json") out.push_back(e.path().filename().string());
    return out;
  }
  std::string _dir, _file;
};

TEST_F(PrefsTest, ValuesSurviveSaveAndLoad) {
  // The smallest 32-bit integer, written as a subtraction because 2147483648 on its own does not
  // fit an int.
  Prefs::SetInt("score", -2147483647 - 1);
  Prefs::SetInt("Score", 12);  // keys are case-sensitive
  Prefs::SetFloat("volume", 0.1f);
  Prefs::SetFloat("whole", 2.0f);  // must come back as a float, not an integer
  Prefs::SetString("name", "Ninja \"7\" \xC3\xA9");
  Prefs::SetString("empty", "");
  EXPECT_TRUE(Prefs::dirty());
  ASSERT_TRUE(Prefs::Save());
  EXPECT_FALSE(Prefs::dirty());
  EXPECT_TRUE(Strays().empty());

  Prefs::SetInt("unsaved", 1);
  // Discards memory without saving, so "unsaved" must be gone after the load while the values
  // saved earlier return.
  Prefs::ResetForTests();
  Prefs::Load();
  EXPECT_FALSE(Prefs::HasKey("unsaved"));
  EXPECT_EQ(Prefs::GetInt("score"), -2147483647 - 1);
  EXPECT_EQ(Prefs::GetInt("Score"), 12);
  EXPECT_EQ(Prefs::GetFloat("volume"), 0.1f);
  EXPECT_EQ(Prefs::GetFloat("whole"), 2.0f);
  EXPECT_EQ(Prefs::GetString("name"), "Ninja \"7\" \xC3\xA9");
  EXPECT_TRUE(Prefs::HasKey("empty"));
  EXPECT_FALSE(Prefs::HasKey("SCORE"));
  EXPECT_FALSE(Prefs::dirty());
}

TEST_F(PrefsTest, WrongTypeOrMissingKeyGivesTheDefault) {
  Prefs::SetString("level_reached", "three");
  Prefs::SetInt("score", 5);
  EXPECT_EQ(Prefs::GetInt("level_reached", 1), 1);
  // There is no conversion between types: an integer 5 asked for as a float gives the caller's
  // default, not 5.0. This is why whole floats must keep their decimal point in the file.
  EXPECT_EQ(Prefs::GetFloat("score", 0.5f), 0.5f);
  EXPECT_EQ(Prefs::GetString("score", "none"), "none");
  EXPECT_EQ(Prefs::GetInt("absent", 7), 7);
  Prefs::SetInt("level_reached", 3);  // a key may change type
  EXPECT_EQ(Prefs::GetInt("level_reached", 1), 3);
}

TEST_F(PrefsTest, FirstReadLoadsTheFile) {
  WriteFile(_file, R"({"score":42,"name":"kid"})");
  // No Load() call: a set before the first read must not wipe the other stored keys.
  Prefs::SetInt("fsttime", 1);
  ASSERT_TRUE(Prefs::Save());
  Prefs::ResetForTests();
  EXPECT_EQ(Prefs::GetInt("score"), 42);
  EXPECT_EQ(Prefs::GetString("name"), "kid");
  EXPECT_EQ(Prefs::GetInt("fsttime"), 1);
}

// A value kept from the preferences (the volumes, the comfort flags read every frame) must
// follow every way the values in memory change, including a first read of the file.
TEST_F(PrefsTest, KeptValuesFollowEveryChange) {
  WriteFile(_file, R"({"level":3})");
  Prefs::Kept<int32_t> kept;
  // Goes through the kept value each time. The inner function is the slow path, which must run
  // again after a change, and its default of -1 makes a missing key visible.
  auto read = [&] { return kept.Get([] { return Prefs::GetInt("level", -1); }); };
  EXPECT_EQ(read(), 3);  // the first read loads the file inside the kept read
  Prefs::SetInt("level", 4);
  EXPECT_EQ(read(), 4);
  // A change to another key must not disturb the result, whether or not the value is fetched
  // again.
  Prefs::SetFloat("other", 0.5f);
  EXPECT_EQ(read(), 4);
  Prefs::DeleteKey("level");
  EXPECT_EQ(read(), -1);
  Prefs::SetInt("level", 5);
  Prefs::DeleteAll();
  EXPECT_EQ(read(), -1);
  Prefs::SetInt("level", 6);
  EXPECT_EQ(read(), 6);
  WriteFile(_file, R"({"level":7})");
  Prefs::Load();
  EXPECT_EQ(read(), 7);
  // The file changes behind the back of Prefs, and nothing calls Load. The reset alone must make
  // the kept value stale, so that the next read fetches 8 from the file.
  WriteFile(_file, R"({"level":8})");
  Prefs::ResetForTests();
  EXPECT_EQ(read(), 8);
}

TEST_F(PrefsTest, WritesOnlyWhenSomethingChanged) {
  // Saving with nothing changed succeeds without creating a file. Setting an equal value or
  // deleting an absent key is no change either, while deleting the last key is, and it leaves an
  // empty object in the file.
  EXPECT_TRUE(Prefs::Save());
  EXPECT_FALSE(fs::exists(_file)) << "nothing to write yet";
  Prefs::SetInt("score", 3);
  ASSERT_TRUE(Prefs::Save());
  Prefs::SetInt("score", 3);
  EXPECT_FALSE(Prefs::dirty()) << "same value again is no change";
  Prefs::DeleteKey("absent");
  EXPECT_FALSE(Prefs::dirty());
  Prefs::DeleteKey("score");
  EXPECT_TRUE(Prefs::dirty());
  ASSERT_TRUE(Prefs::Save());
  EXPECT_EQ(nlohmann::json::parse(ReadFile(_file)), nlohmann::json::object());
}

TEST_F(PrefsTest, DeleteAllClearsTheStoredFile) {
  WriteFile(_file, R"({"score":42})");
  // Called before anything was read, yet it must count as a change. Otherwise the save would skip
  // the write and the old score would return after the reset.
  Prefs::DeleteAll();
  ASSERT_TRUE(Prefs::Save());
  Prefs::ResetForTests();
  EXPECT_FALSE(Prefs::HasKey("score"));
}

TEST_F(PrefsTest, NonFiniteFloatIsRefusedAndFileStaysReadable) {
  LogCapture log;
  Prefs::SetFloat("good", 1.5f);
  // JSON cannot hold NaN or infinity, so both are turned away when set, with one log line each,
  // and the good value is still saved.
  Prefs::SetFloat("bad", std::nanf(""));
  Prefs::SetFloat("worse", INFINITY);
  EXPECT_FALSE(Prefs::HasKey("bad"));
  EXPECT_EQ(log.Count("[prefs]"), 2u);
  ASSERT_TRUE(Prefs::Save());
  Prefs::ResetForTests();
  EXPECT_EQ(Prefs::GetFloat("good"), 1.5f);
}

TEST_F(PrefsTest, DamagedFileStartsEmptyWithOneLineAndIsReplaced) {
  // Covers text that does not parse, valid JSON that is no object, values of unsupported types,
  // and numbers out of range: 4294967296 and -2147483649 do not fit 32 bits, and 1e300 does not
  // fit a float.
  const char* damaged[] = {
      "",
      "not json at all",
      R"({"score":42,"name":"ki)",  // truncated
      R"([1,2,3])",
      R"("just a string")",
      R"({"score":true})",
      R"({"score":null})",
      R"({"score":{"nested":1}})",
      R"({"score":[1]})",
      R"({"score":4294967296})",
      R"({"score":-2147483649})",
      R"({"volume":1e300})",
      "\x01\x02 binary",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    WriteFile(_file, text);
    Prefs::ResetForTests();
    LogCapture log;
    Prefs::Load();
    EXPECT_FALSE(Prefs::HasKey("score"));
    EXPECT_FALSE(Prefs::HasKey("volume"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.Count("[prefs] "), 1u);
    // rfind with position 0 can match only at the very start, so this checks that the line begins
    // with the tag.
    EXPECT_EQ(log.lines().at(0).rfind("[prefs] ", 0), 0u);

    Prefs::SetInt("level_reached", 2);
    ASSERT_TRUE(Prefs::Save());
    // The next save writes a fresh object with the new key alone, so nothing of the damaged text
    // is carried over.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(_file)), nlohmann::json({{"level_reached", 2}}));
  }
}

TEST_F(PrefsTest, MissingFileIsAFirstRunNotDamage) {
  LogCapture log;
  Prefs::Load();
  EXPECT_FALSE(Prefs::HasKey("score"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(PrefsTest, FailedWriteKeepsTheOldFileAndStaysDirty) {
  Prefs::SetInt("score", 1);
  ASSERT_TRUE(Prefs::Save());
  const std::string before = ReadFile(_file);
  // Makes the new content far larger than the old file, so a write that touched prefs.json in
  // place would show up in the comparison with the earlier text.
  Prefs::SetString("name", std::string(64 * 1024, 'x'));
  for (FileStep step : {FileStep::CreateTemporary, FileStep::Write, FileStep::Rename}) {
    // The fault lasts for one pass of the loop. Each pass makes a different step fail and expects
    // its own log line, the old file untouched and the values still dirty.
    ScopedFileFault full(step, ENOSPC);
    LogCapture log;
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(Prefs::dirty());
    EXPECT_EQ(log.Count("[prefs] "), 1u);
    EXPECT_EQ(ReadFile(_file), before);
    EXPECT_TRUE(Strays().empty()) << "temporary file left behind";
  }
  // Still dirty, so the next save (with room again) writes everything.
  ASSERT_TRUE(Prefs::Save());
  Prefs::ResetForTests();
  EXPECT_EQ(Prefs::GetString("name").size(), 64u * 1024u);
}

TEST_F(PrefsTest, FloatsAreWrittenAsTheirShortestDecimal) {
  // Each float comes back bit for bit, and its text is what a person would have typed.
  const std::pair<float, const char*> cases[] = {
      {0.9f, "0.9"},
      {0.1f, "0.1"},
      {1.0f, "1.0"},
      {-0.25f, "-0.25"},
      {1.0f / 3.0f, "0.33333334"},
      {3.4028235e38f, "3.4028234663852886e+38"},
      {1e-45f, "1e-45"},
      {16777217.0f, "16777216.0"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    Prefs::ResetForTests();
    Prefs::SetFloat("v", value);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(ReadFile(_file), std::string("{\"v\":") + text + "}\n");
    Prefs::ResetForTests();
    EXPECT_EQ(Prefs::GetFloat("v"), value);
  }
  // Files written before keep reading as they did.
  WriteFile(_file, R"({"music_volume":0.8999999761581421})");
  Prefs::ResetForTests();
  EXPECT_EQ(Prefs::GetFloat("music_volume"), 0.9f);
}

TEST_F(PrefsTest, BackgroundSavesReachTheFileAndRetryAFailure) {
  Prefs::SetInt("score", 1);
  Prefs::SaveInBackground();
  EXPECT_TRUE(Prefs::dirty()) << "on its way, not yet in the file";
  // Waits for the queued write to finish. Only then may dirty turn false, since until that point
  // the file could still miss the change.
  FileService::FlushWrites();
  EXPECT_FALSE(Prefs::dirty());
  EXPECT_EQ(nlohmann::json::parse(ReadFile(_file)), nlohmann::json({{"score", 1}}));

  Prefs::SetInt("score", 2);
  {
    ScopedFileFault full(FileStep::Write, ENOSPC);
    LogCapture log;
    Prefs::SaveInBackground();
    FileService::FlushWrites();
    // A failed background write keeps the values dirty and its reason in lastSaveError, so a later
    // call can try again. Once the fault is gone, the retry writes 2 and clears both.
    EXPECT_TRUE(Prefs::dirty());
    EXPECT_EQ(log.Count("[prefs] "), 1u);
    EXPECT_FALSE(Prefs::lastSaveError().empty());
    // The next frame tries again; the same failure is not reported twice.
    Prefs::SaveInBackground();
    FileService::FlushWrites();
    EXPECT_EQ(log.Count("[prefs] "), 1u);
  }
  EXPECT_EQ(nlohmann::json::parse(ReadFile(_file)), nlohmann::json({{"score", 1}}));
  Prefs::SaveInBackground();
  FileService::FlushWrites();
  EXPECT_FALSE(Prefs::dirty());
  EXPECT_TRUE(Prefs::lastSaveError().empty());
  EXPECT_EQ(nlohmann::json::parse(ReadFile(_file)), nlohmann::json({{"score", 2}}));
  EXPECT_TRUE(Strays().empty());
}

TEST_F(PrefsTest, UnwritableFolderFailsSaveAndReportsOnce) {
  // The data folder's parent is a regular file: nothing can be created there, even by root.
  WriteFile(_dir + "/blocker", "");
  Application::SetPersistentDataPath(_dir + "/blocker/data");
  Prefs::ResetForTests();
  Prefs::SetInt("score", 9);
  LogCapture log;
  EXPECT_FALSE(Prefs::Save());
  EXPECT_TRUE(Prefs::dirty());
  EXPECT_EQ(log.Count("[prefs] "), 1u);
  // The frame loop retries every frame; a lasting failure is reported once.
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(log.Count("[prefs] "), 1u);

  // The values stay in memory while the path changes, so the save can put them in the new folder.
  // That folder does not exist yet and is created by the save.
  Application::SetPersistentDataPath(_dir + "/ok");
  EXPECT_TRUE(Prefs::Save());
  EXPECT_FALSE(Prefs::dirty());
  EXPECT_TRUE(fs::exists(_dir + "/ok/prefs.json"));
}

}  // namespace
}  // namespace engine
