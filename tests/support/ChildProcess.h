#pragma once

// Programs a test starts and stops itself (the back-end server, redis-server): started with
// an argument list and extra environment, stopped with SIGTERM (then SIGKILL) when the test
// ends, and helpers to find a free loopback port and to wait for a file a program writes.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Stop(); }

  /// Starts `argv[0]` with the arguments; `env` entries ("NAME=value") are added to ours.
  /// Standard output and error go to `logFile` when given.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
             const std::string& logFile = "") {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    for (const std::string& e : env) envStrings.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!logFile.empty()) {
      posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                       0644);
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    int rc = posix_spawn(&_pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) _pid = -1;
    return _pid > 0;
  }

  bool running() {
    if (_pid <= 0) return false;
    int status = 0;
    if (waitpid(_pid, &status, WNOHANG) == _pid) {
      _exitStatus = status;
      _pid = -1;
      return false;
    }
    return true;
  }

  /// SIGTERM, then SIGKILL after `graceSec`; returns the exit status (as waitpid gives it).
  int Stop(double graceSec = 5) {
    if (_pid <= 0) return _exitStatus;
    ::kill(_pid, SIGTERM);
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(graceSec);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(_pid, &status, WNOHANG) == _pid) {
        _pid = -1;
        _exitStatus = status;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(_pid, SIGKILL);
    waitpid(_pid, &_exitStatus, 0);
    _pid = -1;
    return _exitStatus;
  }

  pid_t pid() const { return _pid; }

 private:
  pid_t _pid = -1;
  int _exitStatus = 0;
};

/// A loopback port nobody listens on right now (the kernel's choice).
inline int FreeLoopbackPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = -1;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

/// True once something accepts connections on the loopback port (within `timeoutSec`).
inline bool WaitForPort(int port, double timeoutSec = 20) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSec);
  while (std::chrono::steady_clock::now() < until) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

/// The first line of a file once it exists and holds one (within `timeoutSec`).
inline std::string WaitForLine(const std::string& path, double timeoutSec = 20) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSec);
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream in(path);
    std::string line;
    if (in && std::getline(in, line) && !line.empty()) return line;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

/// A redis-server of its own: a free loopback port, a temporary folder, no snapshots.
class RedisServer {
 public:
  /// `primaryPort` > 0 makes it a replica of the redis-server on that loopback port.
  bool Start(const std::string& folder, int primaryPort = 0) {
    std::filesystem::create_directories(folder);
    for (int attempt = 0; attempt < 5; ++attempt) {
      port = FreeLoopbackPort();
      std::vector<std::string> argv{"/usr/bin/redis-server", "--port", std::to_string(port),
                                    "--bind", "127.0.0.1", "--dir", folder, "--save", "",
                                    "--appendonly", "no", "--protected-mode", "yes"};
      if (primaryPort > 0)
        argv.insert(argv.end(), {"--replicaof", "127.0.0.1", std::to_string(primaryPort)});
      if (!_process.Start(argv, {}, folder + "/redis.log")) return false;
      if (WaitForPort(port, 10)) return true;
      _process.Stop();
    }
    return false;
  }
  void Stop() { _process.Stop(); }
  /// Empties every database (between tests).
  void Flush() const {
    std::string cmd = "/usr/bin/redis-cli -p " + std::to_string(port) + " FLUSHALL >/dev/null";
    (void)std::system(cmd.c_str());
  }
  int port = -1;

 private:
  ChildProcess _process;
};

}  // namespace testsupport
