#pragma once

#include <string>
#include <vector>

namespace engine {

/// Another program started by this one, whose standard output is read line by line while it
/// runs (the bot's search runs as one beside the game it plays). Its standard error is the
/// program's own. Desktop only: in a browser Start() refuses.
class ChildProgram {
 public:
  ChildProgram() = default;
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  /// Starts `argv[0]` with the arguments; false with `error` when it cannot.
  bool Start(const std::vector<std::string>& argv, std::string& error);
  /// Complete lines it wrote within `timeoutMs` (-1: waits until a line comes or its output
  /// ends), without their newlines.
  std::vector<std::string> ReadLines(int timeoutMs);
  /// False once its output has ended (it finished or closed it).
  bool outputOpen() const { return _fd >= 0; }
  /// Waits for its end: the exit code, or 128 + the signal that ended it.
  int Wait();
  /// Asks it to stop (SIGTERM) and waits.
  void Stop();

  /// This program's own executable, to start another copy of it.
  static std::string SelfPath();

 private:
  int _pid = -1;
  int _fd = -1;
  std::string _pending;
};

}  // namespace engine
