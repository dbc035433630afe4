/*
 * Tests how the application chooses its data and persistent folders and how it records a request
 * to quit. A path set explicitly wins; setting an empty one goes back to the default, which
 * depends on environment variables. All of this is state of the whole process, so each test gets a
 * fresh temporary folder, TearDown clears the paths and the quit state, and a scoped helper
 * restores the variables.
 */
#include "engine/core/Application.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value unsets the variable. The old value is copied before setenv or unsetenv can
  // invalidate the pointer from getenv, and the optional keeps "was unset" apart from "was empty".
  ScopedEnv(const char* name, const char* value) : _name(name) {
    if (const char* old = getenv(name)) _old = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (_old)
      setenv(_name, _old->c_str(), 1);
    else
      unsetenv(_name);
  }

 private:
  // Not copied, so the name must outlive this object; the tests pass string literals.
  const char* _name;
  std::optional<std::string> _old;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char t[] = "/tmp/qt-app-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    _dir = t;
  }
  void TearDown() override {
    Application::SetPersistentDataPath("");
    Application::SetDataPath("");
    Application::ResetQuit();
    fs::remove_all(_dir);
  }
  std::string _dir;
};

TEST_F(ApplicationTest, PersistentFolderIsCreatedOnFirstUse) {
  std::string nested = _dir + "/a/b/c";
  Application::SetPersistentDataPath(nested);
  // Setting the path creates nothing; the read on the next line makes the folder with its missing
  // parents.
  EXPECT_FALSE(fs::exists(nested));
  EXPECT_EQ(Application::persistentDataPath(), nested);
  EXPECT_TRUE(fs::is_directory(nested));
}

TEST_F(ApplicationTest, PersistentFolderDefaultsFollowXdgThenHome) {
  {
    // The temporary string dies at the end of this statement, which is fine because setenv copies
    // the value.
    ScopedEnv xdg("XDG_DATA_HOME", (_dir + "/xdg").c_str());
    Application::SetPersistentDataPath("");
    EXPECT_EQ(Application::persistentDataPath(), _dir + "/xdg/quarterturn");
    EXPECT_TRUE(fs::is_directory(_dir + "/xdg/quarterturn"));
  }
  ScopedEnv home("HOME", (_dir + "/home").c_str());
  // Unset, empty and relative values are all passed over in favour of HOME.
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/ignored"}) {
    ScopedEnv x("XDG_DATA_HOME", xdg);
    Application::SetPersistentDataPath("");
    EXPECT_EQ(Application::persistentDataPath(), _dir + "/home/.local/share/quarterturn");
  }
  EXPECT_TRUE(fs::is_directory(_dir + "/home/.local/share/quarterturn"));
}

TEST_F(ApplicationTest, DataPathDefaultsToAssetsUnlessOverridden) {
  {
    ScopedEnv env("QT_ASSETS", nullptr);
    Application::SetDataPath("");
    EXPECT_EQ(Application::dataPath(), QT_ASSETS_DIR);
  }
  {
    ScopedEnv env("QT_ASSETS", "/opt/other-assets");
    Application::SetDataPath("");
    EXPECT_EQ(Application::dataPath(), "/opt/other-assets");
  }
  Application::SetDataPath(_dir);
  EXPECT_EQ(Application::dataPath(), _dir);
}

TEST_F(ApplicationTest, QuitRecordsTheExitCode) {
  EXPECT_FALSE(Application::quitRequested());
  Application::Quit(3);
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_EQ(Application::exitCode(), 3);
  Application::ResetQuit();
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_EQ(Application::exitCode(), 0);
}

#if defined(__linux__) && !defined(__ANDROID__)
TEST_F(ApplicationTest, PlatformIsLinuxPlayer) {
  EXPECT_EQ(Application::platform(), "LinuxPlayer");
}
#endif

}  // namespace
}  // namespace engine
