/*
 * Forks the running process into branches and carries text lines between the origin and each
 * branch over Unix stream sockets. OpenHub must come before Fork: the child connects to the hub's
 * name and sends its id as its first line, which Receive uses to tie that connection to the
 * branch. From then on Send and Receive serve the coordinator, Report and Listen the branch. Both
 * sides keep their data in one per-process state that fork copies, so a new branch first drops
 * what it inherited.
 */
#include "engine/platform/Branching.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "engine/core/Log.h"
#include "engine/platform/FileService.h"

namespace engine {

namespace {

// `pending` keeps the bytes after the last newline, since one recv may end in the middle of a
// line.
struct Channel {
  int branch = -1;  // -1 until the branch has said who it is
  std::string pending;
};

struct State {
  std::string hubName;  // abstract socket name, with its leading NUL
  // The coordinator's side.
  int listenFd = -1;
  struct sigaction oldChild {
  }, oldPipe{};
  std::map<int, Channel> channels;  // by descriptor
  // Holds registered branches only, while `channels` also has connections that have not sent their
  // id yet.
  std::map<int, int> fdOfBranch;
  // A branch's side.
  bool inBranch = false;
  int branchId = -1;
  int channelFd = -1;
  std::string pending;
};

State& S() {
  static State s;
  return s;
}

// A send may take only part of the text, so the loop goes on from there. MSG_NOSIGNAL turns a
// closed peer into a false return instead of a SIGPIPE.
bool SendAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t n = text.size();
  while (n > 0) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// An abstract name has no terminator: the length decides which bytes belong to it. Counting the
// whole of sun_path would make its trailing zeros part of the name, so bind and connect both take
// the exact length from here.
sockaddr_un HubAddress(socklen_t& length) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string& name = S().hubName;
  std::memcpy(a.sun_path, name.data(), name.size());
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
  return a;
}

// Also run by a new branch on its inherited copies, which leaves the coordinator's own descriptors
// open. A branch that kept them would stop its siblings from seeing end of stream when the
// coordinator goes away.
void CloseCoordinatorSide() {
  State& s = S();
  if (s.listenFd >= 0) ::close(s.listenFd);
  s.listenFd = -1;
  for (auto& [fd, channel] : s.channels) ::close(fd);
  s.channels.clear();
  s.fdOfBranch.clear();
}

// A branch must leave no mark on the program's files or terminal: it plays on in memory only.
void EnterBranchMode() {
  FileService::SetWritesDiscarded(true);
  Log::CloseFile();
  Log::SetEchoToStderr(false);
  int nowhere = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nowhere >= 0) {
    ::dup2(nowhere, 0);
    ::dup2(nowhere, 1);
    ::close(nowhere);
  }
  ::signal(SIGCHLD, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

/// Splits complete lines off `pending`.
void TakeLines(std::string& pending, std::vector<std::string>& out) {
  // With "ab\ncd\ne" this yields "ab" and "cd" and leaves "e" for the next call.
  size_t start = 0;
  for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(pending.substr(start, nl - start));
  pending.erase(0, start);
}

}  // namespace

bool Branching::Supported() {
  return true;
}

// Linux clears this setting in a forked child, so each process that wants it must call this
// itself.
void Branching::EndWithParent() {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

bool Branching::OpenHub(std::string& error) {
  State& s = S();
  // A second pass would save the ignoring handlers as the old ones, and CloseHub could no longer
  // restore the real ones.
  if (s.listenFd >= 0) return true;
  static int counter = 0;
  s.hubName = std::string(1, '\0') + "quarterturn-branches-" + std::to_string(::getpid()) + "-" +
              std::to_string(++counter);
  // Non-blocking because Receive accepts until accept4 fails; a blocking listener would hang there
  // once the queue was empty.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = std::string("cannot make the branch hub: ") + std::strerror(errno);
    return false;
  }
  socklen_t length = 0;
  sockaddr_un a = HubAddress(length);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), length) != 0 || ::listen(fd, 1024) != 0) {
    error = std::string("cannot open the branch hub: ") + std::strerror(errno);
    ::close(fd);
    return false;
  }
  s.listenFd = fd;
  // Branches are never waited for; they must not linger as zombies either.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGCHLD, &ignore, &s.oldChild);
  ::sigaction(SIGPIPE, &ignore, &s.oldPipe);
  return true;
}

void Branching::CloseHub() {
  State& s = S();
  if (s.listenFd < 0) return;
  CloseCoordinatorSide();
  ::sigaction(SIGCHLD, &s.oldChild, nullptr);
  ::sigaction(SIGPIPE, &s.oldPipe, nullptr);
}

// A negative timeout waits until there is a message. With any other, a registration alone can end
// the call early with an empty list.
std::vector<Branching::Message> Branching::Receive(int timeoutMs) {
  State& s = S();
  std::vector<Message> out;
  if (s.listenFd < 0) return out;
  int wait = timeoutMs;
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({s.listenFd, POLLIN, 0});
    for (auto& [fd, channel] : s.channels) fds.push_back({fd, POLLIN, 0});
    int ready = ::poll(fds.data(), fds.size(), wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      // Only registrations came so far: a caller who waits for ever waits on.
      if (out.empty() && timeoutMs < 0) {
        wait = -1;
        continue;
      }
      break;
    }
    if (fds[0].revents & POLLIN)
      for (int c; (c = ::accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
        s.channels[c] = Channel{};
    // `fds` is a snapshot: connections accepted just above are first polled in the next round.
    // Accepting before this loop also means a descriptor closed here cannot be reused within the
    // same pass.
    for (size_t i = 1; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      int fd = fds[i].fd;
      Channel& channel = s.channels[fd];
      char buffer[65536];
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        channel.pending.append(buffer, static_cast<size_t>(n));
        std::vector<std::string> lines;
        TakeLines(channel.pending, lines);
        for (std::string& line : lines) {
          // For "7\nhello\n" the first line maps branch 7 to this descriptor and the second
          // becomes a message from 7. Until then Send to 7 returns false.
          if (channel.branch < 0) {
            channel.branch = std::atoi(line.c_str());
            s.fdOfBranch[channel.branch] = fd;
            continue;
          }
          out.push_back({channel.branch, std::move(line), false});
        }
        continue;
      }
      // End of stream or a receive error: a registered branch gives one last message with the flag
      // set, an unregistered connection goes silently. An unfinished line is dropped.
      if (channel.branch >= 0) {
        out.push_back({channel.branch, "", true});
        s.fdOfBranch.erase(channel.branch);
      }
      ::close(fd);
      s.channels.erase(fd);
    }
    wait = 0;  // take what else is there already, then return
  }
  return out;
}

bool Branching::Send(int branch, const std::string& line) {
  State& s = S();
  auto it = s.fdOfBranch.find(branch);
  if (it == s.fdOfBranch.end()) return false;
  return SendAll(it->second, line + "\n");
}

int Branching::connectedBranches() {
  return static_cast<int>(S().fdOfBranch.size());
}

// Returns in both processes: Origin in the caller, perhaps before the child has connected, and
// Branch in the child, where only the calling thread lives on.
Branching::ForkResult Branching::Fork(int id, std::string& error) {
  State& s = S();
  if (s.hubName.empty()) {
    error = "no branch hub is open";
    return ForkResult::Failed;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    error = std::string("cannot branch: ") + std::strerror(errno);
    return ForkResult::Failed;
  }
  if (pid > 0) return ForkResult::Origin;

  // The new branch: only its own channel leads anywhere.
  CloseCoordinatorSide();
  // Set when a branch forks again: the inherited channel and its unread text belong to the parent
  // branch.
  if (s.channelFd >= 0) ::close(s.channelFd);
  s.channelFd = -1;
  s.pending.clear();
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  socklen_t length = 0;
  sockaddr_un a = HubAddress(length);
  // Returning Failed would let a second copy of the caller run on, so the child leaves at once,
  // without the origin's exit handlers.
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), length) != 0) ::_exit(3);
  s.channelFd = fd;
  s.inBranch = true;
  s.branchId = id;
  EnterBranchMode();
  if (!SendAll(fd, std::to_string(id) + "\n")) ::_exit(3);
  return ForkResult::Branch;
}

bool Branching::InBranch() {
  return S().inBranch;
}

int Branching::branchId() {
  return S().branchId;
}

bool Branching::Report(const std::string& line) {
  State& s = S();
  return s.channelFd >= 0 && SendAll(s.channelFd, line + "\n");
}

// Blocks until a whole line is there and hands out one per call; further lines stay in `pending`.
// False outside a branch or once the coordinator's end is closed.
bool Branching::Listen(std::string& line) {
  State& s = S();
  if (s.channelFd < 0) return false;
  for (;;) {
    size_t nl = s.pending.find('\n');
    if (nl != std::string::npos) {
      line = s.pending.substr(0, nl);
      s.pending.erase(0, nl + 1);
      return true;
    }
    char buffer[65536];
    ssize_t n = ::recv(s.channelFd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    s.pending.append(buffer, static_cast<size_t>(n));
  }
}

void Branching::End() {
  ::_exit(0);
}

}  // namespace engine
