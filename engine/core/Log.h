#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The engine log. Engine lines carry a subsystem tag ("[physics] ..."); the game's own lines
/// are written exactly as given. Every line goes to the log file when one is open and to any
/// listeners (tests capture lines this way); standard error shows the lines at or above the
/// console level.
class Log {
 public:
  enum class Level { Info, Warning, Error };

  /// A plain line, written as given.
  static void Write(std::string_view line, Level level = Level::Info);
  /// "[tag] message"
  static void Info(std::string_view tag, std::string_view message);
  static void Warning(std::string_view tag, std::string_view message);
  static void Error(std::string_view tag, std::string_view message);

  /// Starts writing every line to `path` too (emptied first). False when it cannot be opened
  /// (fileError() says why).
  static bool OpenFile(const std::string& path);
  /// Closes the file; returns the first failure of its whole life (a line not written, a
  /// failed flush), empty when every line reached it. A failure is also said once on standard
  /// error when it happens.
  static std::string CloseFile();
  /// The first failure of the open file so far, or of the last attempt to open one.
  static std::string fileError();
  /// Standard error can be silenced (benchmarks, quiet tests); listeners and the file still get
  /// lines.
  static void SetEchoToStderr(bool echo);
  /// The least level standard error shows (Info, everything, until set): the program keeps its
  /// diagnostics in the log file and shows a player only warnings and errors unless --verbose.
  static void SetConsoleLevel(Level level);
  static Level consoleLevel();

  using Listener = std::function<void(Level, const std::string&)>;
  static int AddListener(Listener l);
  static void RemoveListener(int id);
};

/// Collects every line written while it lives (for tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& lines() const { return _lines; }
  bool Contains(std::string_view text) const;
  size_t Count(std::string_view text) const;
  void Clear() { _lines.clear(); }

 private:
  int _id;
  std::vector<std::string> _lines;
};

}  // namespace engine
