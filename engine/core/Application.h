#pragma once

#include <string>

namespace engine {

class Application {
 public:
  /// The assets folder (read-only game data): $QT_ASSETS, else an installed game's own
  /// (share/quarterturn/assets beside its bin/), else the source tree's assets/.
  /// An empty path given to the setters goes back to the default.
  static const std::string& dataPath();
  static void SetDataPath(std::string path);
  /// Where prefs, the save file and the back-end store live: --data-dir, else
  /// $XDG_DATA_HOME/quarterturn, else ~/.local/share/quarterturn. Created on first use.
  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(std::string path);

  /// "LinuxPlayer", "WindowsPlayer", "OSXPlayer", "WebGLPlayer" or "Android".
  static std::string platform();
  static bool isHeadless();
  static void SetHeadless(bool h);

  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static bool runInBackground();
  static void SetRunInBackground(bool run);

  /// Asks the frame loop to stop after this frame.
  static void Quit(int exitCode = 0);
  static bool quitRequested();
  static int exitCode();
  static void ResetQuit();
};

}  // namespace engine
