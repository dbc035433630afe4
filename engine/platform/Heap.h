#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

/// How the program's heap gets its memory from the system. Called once, early in main, before
/// anything large is allocated.
class Heap {
 public:
  /// The start allocates some tens of megabytes (scene text, decoded pictures, textures, the
  /// software renderer's target) and frees much of it within its first frame. Left to glibc's
  /// defaults each block of 128 KB or more is mapped afresh and handed back at its free, and
  /// every page is faulted in one 4 KB page at a time, which on a virtual machine was a third
  /// of the time to the first frame. Here freed blocks stay in the heap for reuse, and with
  /// `hugePages` the heap's first stretch asks for transparent huge pages when the system has
  /// enough of them free, or else has its low end faulted in by one call. Does nothing where
  /// the C library is not glibc.
  static void TuneForGame(bool hugePages);

  /// How many free blocks of 2 MB the kernel has for the heap, from the text of
  /// /proc/buddyinfo (one line a zone: the free blocks of each order, 4 KB times two to the
  /// order).
  static size_t FreeHugeBlocks(std::string_view buddyInfo);
};

}  // namespace engine
