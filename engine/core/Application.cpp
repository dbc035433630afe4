/*
 * Holds the process-wide settings that the rest of the engine asks for: folders, headless mode,
 * frame rate and the quit request. The static methods share one state object. The two folder paths
 * are worked out on first request and then remembered until a setter replaces them, while the
 * other settings are plain stored values.
 */
#include "engine/core/Application.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

struct AppState {
  std::string dataPath;
  bool dataPathSet = false;
  std::string persistentPath;
  bool persistentChosen = false;
  bool persistentEnsured = false;
  bool headless = false;
  int targetFrameRate = -1;
  bool runInBackground = false;
  bool quit = false;
  int exitCode = 0;
};

// Built on the first call, so it is ready even when another file's static initialiser asks for a
// setting.
AppState& S() {
  static AppState s;
  return s;
}

// An unset variable and an empty one look the same to callers, and both lead to the next fallback.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string DefaultPersistentPath() {
  // XDG says relative values are to be ignored.
  std::string xdg = Env("XDG_DATA_HOME");
  if (!xdg.empty() && xdg.front() == '/') return xdg + "/quarterturn";
  std::string home = Env("HOME");
  if (home.empty()) {
    // Without HOME, the user's entry in the password database supplies the home folder.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  // Last resort: a folder relative to the current directory.
  if (home.empty()) return "quarterturn-data";
  return home + "/.local/share/quarterturn";
}

/// The assets of an installed game: beside the program, at the same place relative to it as
/// the install put them (bin/ and share/quarterturn/assets/). Empty when not installed.
std::string InstalledAssetsPath() {
#if defined(QT_INSTALLED_ASSETS_REL) && defined(__linux__)
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  // Folds the ".." steps away as text: a program in /usr/bin with the relative part
  // ../share/quarterturn/assets gives /usr/share/quarterturn/assets.
  std::filesystem::path assets = (exe.parent_path() / QT_INSTALLED_ASSETS_REL).lexically_normal();
  if (std::filesystem::is_directory(assets, ec)) return assets.string();
#endif
  return {};
}

}  // namespace

// The reference is to the shared string itself, so a later SetDataPath changes what a holder of it
// sees.
const std::string& Application::dataPath() {
  AppState& s = S();
  if (!s.dataPathSet) {
    std::string env = Env("QT_ASSETS");
    if (env.empty()) env = InstalledAssetsPath();
    s.dataPath = env.empty() ? std::string(QT_ASSETS_DIR) : env;
    s.dataPathSet = true;
  }
  return s.dataPath;
}

void Application::SetDataPath(std::string path) {
  // Read before the move below empties the path. An empty path clears the flag, and the next
  // dataPath() works out the default again.
  S().dataPathSet = !path.empty();
  S().dataPath = std::move(path);
}

const std::string& Application::persistentDataPath() {
  AppState& s = S();
  if (!s.persistentChosen) {
    s.persistentPath = DefaultPersistentPath();
    s.persistentChosen = true;
  }
  if (!s.persistentEnsured) {
    // Tried once per chosen folder; a failure shows up again when a file is written there.
    s.persistentEnsured = true;
    std::error_code ec;
    std::filesystem::create_directories(s.persistentPath, ec);
    if (ec)
      Log::Warning("app", "cannot create data folder " + s.persistentPath + ": " + ec.message());
  }
  return s.persistentPath;
}

void Application::SetPersistentDataPath(std::string path) {
  AppState& s = S();
  s.persistentChosen = !path.empty();
  s.persistentPath = std::move(path);
  // Makes the next persistentDataPath() create the new folder; nothing is created here.
  s.persistentEnsured = false;
}

std::string Application::platform() {
#if defined(__EMSCRIPTEN__)
  return "WebGLPlayer";
#elif defined(__ANDROID__)
  return "Android";
#elif defined(_WIN32)
  return "WindowsPlayer";
#elif defined(__APPLE__)
  return "OSXPlayer";
#else
  return "LinuxPlayer";
#endif
}

bool Application::isHeadless() {
  return S().headless;
}
void Application::SetHeadless(bool h) {
  S().headless = h;
}

int Application::targetFrameRate() {
  return S().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
  S().targetFrameRate = fps;
}

bool Application::runInBackground() {
  return S().runInBackground;
}
void Application::SetRunInBackground(bool run) {
  S().runInBackground = run;
}

// Only records the request, which stands until ResetQuit. A second call replaces the exit code.
void Application::Quit(int exitCode) {
  S().quit = true;
  S().exitCode = exitCode;
}

bool Application::quitRequested() {
  return S().quit;
}
int Application::exitCode() {
  return S().exitCode;
}

void Application::ResetQuit() {
  S().quit = false;
  S().exitCode = 0;
}

}  // namespace engine
