#pragma once

#include <string>
#include <vector>

namespace engine {

/// Copies of the running program that go on from the moment they are made, each on its own.
///
/// A branch is a forked process: it starts with everything the program had at that instant
/// (scenes, physics, generators, time) and shares nothing with its origin afterwards, so in a
/// deterministic simulation a branch is a saved point that plays on, and making another from
/// the same origin restores that point. A coordinator opens the hub; every branch made after
/// that (by the coordinator or by another branch) keeps one channel of text lines to the hub
/// and to nothing else. In a branch nothing reaches a file, the log or the terminal: file
/// replaces and outputs are discarded, the log file is let go and standard output and input
/// lead nowhere. A branch ends when its hub goes away.
///
/// Desktop only: in a browser Supported() is false and nothing branches.
class Branching {
 public:
  static bool Supported();
  /// Lets this process end when the program that started it ends (a search run beside the
  /// game it plays must not outlive it).
  static void EndWithParent();

  // ---- The coordinator ----------------------------------------------------------------------

  /// Opens the hub the branches report to; false with `error` when it cannot.
  static bool OpenHub(std::string& error);
  /// Closes the hub and every channel: branches end when they next listen.
  static void CloseHub();
  struct Message {
    int branch = -1;
    std::string line;     ///< without its newline
    bool closed = false;  ///< the branch went away (the line is empty)
  };
  /// Waits up to `timeoutMs` (-1: as long as it takes) for lines from branches and returns
  /// every one that came.
  static std::vector<Message> Receive(int timeoutMs);
  /// Sends one line to a branch; false when its channel is gone.
  static bool Send(int branch, const std::string& line);
  /// Branches connected to the hub now.
  static int connectedBranches();

  // ---- Any process that branches ------------------------------------------------------------

  enum class ForkResult { Origin, Branch, Failed };
  /// Makes branch `id`. Returns Branch in the new process (connected to the hub, nothing sent
  /// yet) and Origin in this one; Failed with `error` when no process could be made.
  static ForkResult Fork(int id, std::string& error);

  // ---- Inside a branch ----------------------------------------------------------------------

  static bool InBranch();
  static int branchId();
  /// Sends one line to the hub (false when it has gone).
  static bool Report(const std::string& line);
  /// Waits for the hub's next line; false when the hub has gone.
  static bool Listen(std::string& line);
  /// Ends this branch's process at once, with nothing cleaned up or written.
  [[noreturn]] static void End();
};

}  // namespace engine
