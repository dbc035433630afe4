#pragma once

namespace engine {

/// How the program's heap gets its memory from the system. Called once, first thing in main,
/// before anything large is allocated.
class Heap {
 public:
  /// The start allocates some tens of megabytes (scene text, decoded pictures, textures, the
  /// software renderer's target) and frees much of it within its first frame. Left to glibc's
  /// defaults each block of 128 KB or more is mapped afresh and handed back at its free, and
  /// every page is faulted in one 4 KB page at a time, which on a virtual machine was a third
  /// of the time to the first frame. Here freed blocks stay in the heap for reuse and the heap
  /// asks for transparent huge pages (with `hugePages`). Does nothing where the C library is
  /// not glibc.
  static void TuneForGame(bool hugePages);
};

}  // namespace engine
