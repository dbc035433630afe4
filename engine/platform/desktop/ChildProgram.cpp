/*
 * Runs another program with its standard output on a pipe, gathers that output as lines and
 * collects the exit code. The process and the pipe end separately: ReadLines closes the pipe at
 * end of output, but the object counts as running, and Start refuses, until Wait or Stop has
 * reaped the child.
 */
#include "engine/platform/ChildProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;

namespace engine {

ChildProgram::~ChildProgram() {
  Stop();
}

bool ChildProgram::Start(const std::vector<std::string>& argv, std::string& error) {
  if (_pid >= 0 || argv.empty()) {
    error = argv.empty() ? "no program to start" : "a program is running already";
    return false;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on descriptor 1 lacks the close-on-exec flag, so it alone survives into the child.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // The error comes back as the return value, not in errno, and argv[0] is taken as a path without
  // a PATH search.
  int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  // The parent's write end is closed next in either case; while it stayed open, ReadLines would
  // never see end of output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return false;
  }
  _pid = pid;
  _fd = fds[0];
  return true;
}

std::vector<std::string> ChildProgram::ReadLines(int timeoutMs) {
  std::vector<std::string> out;
  int wait = timeoutMs;
  while (_fd >= 0) {
    pollfd p{_fd, POLLIN, 0};
    int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[65536];
    ssize_t n = ::read(_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(_fd);
      _fd = -1;
      // The last line may lack its newline; it is still handed out.
      if (!_pending.empty()) out.push_back(std::move(_pending));
      _pending.clear();
      break;
    }
    _pending.append(buffer, static_cast<size_t>(n));
    size_t start = 0;
    for (size_t nl; (nl = _pending.find('\n', start)) != std::string::npos; start = nl + 1)
      out.push_back(_pending.substr(start, nl - start));
    _pending.erase(0, start);
    // Once something came, take only what is there already.
    if (!out.empty()) wait = 0;
  }
  return out;
}

// Gives the exit code, or 128 plus the signal number: a child ended by SIGTERM (15) gives 143.
// Read the output to its end first, as a child blocked on a full pipe does not exit.
int ChildProgram::Wait() {
  if (_pid < 0) return -1;
  int status = 0;
  while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
  }
  _pid = -1;
  if (_fd >= 0) ::close(_fd);
  _fd = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void ChildProgram::Stop() {
  if (_pid < 0) return;
  ::kill(_pid, SIGTERM);
  Wait();
}

std::string ChildProgram::SelfPath() {
  char buffer[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace engine
