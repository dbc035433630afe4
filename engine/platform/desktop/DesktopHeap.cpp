#include "engine/platform/Heap.h"

// Any header of the C library says whether it is glibc.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
// Older C libraries lack the name; the kernel's number is fixed.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

#include "engine/platform/FileService.h"

namespace engine {

size_t Heap::FreeHugeBlocks(std::string_view buddyInfo) {
  constexpr size_t HUGE_ORDER = 9;  // 4 KB << 9 = 2 MB
  constexpr auto NONE = std::string_view::npos;
  size_t blocks = 0;
  for (size_t lineStart = 0; lineStart < buddyInfo.size();) {
    size_t eol = buddyInfo.find('\n', lineStart);
    if (eol == NONE) eol = buddyInfo.size();
    const std::string_view line = buddyInfo.substr(lineStart, eol - lineStart);
    lineStart = eol + 1;
    // "Node 0, zone   Normal  30781  20511 ...": the zone's name, then a count per order.
    size_t at = line.find("zone");
    if (at == NONE) continue;
    at += 4;
    auto token = [&]() -> std::string_view {
      at = line.find_first_not_of(' ', at);
      if (at == NONE) return {};
      size_t end = std::min(line.find(' ', at), line.size());
      std::string_view t = line.substr(at, end - at);
      at = end;
      return t;
    };
    // The first 16 MB (zone DMA) are kept for old devices and never serve the heap.
    if (token() == "DMA") continue;
    size_t order = 0;
    for (std::string_view t = token(); !t.empty(); t = token(), ++order) {
      size_t count = 0;
      for (char c : t) count = c >= '0' && c <= '9' ? count * 10 + static_cast<size_t>(c - '0') : 0;
      if (order >= HUGE_ORDER) blocks += count << std::min<size_t>(order - HUGE_ORDER, 20);
    }
  }
  return blocks;
}

void Heap::TuneForGame(bool hugePages) {
  (void)hugePages;
#if defined(__GLIBC__)
  constexpr size_t MB = size_t{1} << 20;
  constexpr uintptr_t HUGE_PAGE = 2 * MB;
  // Every block below this comes from the heap, so that freed ones are reused.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(64 * MB));
  // A game holds on to its peak memory anyway; giving it back only to fault it in again
  // later costs more than it saves.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(256 * MB));
  if (!hugePages) return;
  // A huge page the kernel must first make, by moving other memory aside, stalls its fault
  // for milliseconds (starts of 60 to 200 ms were seen): only as many are asked for as there
  // are blocks already free, less a few left for everyone else. The start's allocations fill
  // the stretch from its low end, so that is where they go.
  constexpr size_t STEP = 64 * MB, LEFT_FOR_OTHERS = 4;
  FileReadResult buddy = FileService::ReadWhole("/proc/buddyinfo", 64 * 1024);
  const size_t freeBlocks = buddy ? FreeHugeBlocks(buddy.data) : 0;
  const size_t wanted =
      std::min(STEP / HUGE_PAGE, freeBlocks > LEFT_FOR_OTHERS ? freeBlocks - LEFT_FOR_OTHERS : 0);
  // The heap grows in steps this large, so that the start's allocations find their room in
  // one stretch.
  mallopt(M_TOP_PAD, static_cast<int>(STEP));
  // One block larger than what is left makes the heap take its first step now. (Volatile,
  // so that the compiler keeps the pair.)
  void* volatile probe = std::malloc(MB);
  std::free(probe);
  // The heap lies just below the program break.
  const struct mallinfo2 info = mallinfo2();
  const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
  if (info.arena == 0 || info.arena > end) return;
  if (wanted == 0) {
#if defined(MADV_POPULATE_WRITE)
    // Without huge pages the start touches 17 to 20 MB of the heap, each 4 KB page faulted
    // on its own (some 4,500 faults). Asking for the low end in one call spares the traps;
    // the kernel still allocates and clears every page, so the stretch stays below what
    // the title alone touches, and no page is made resident that a start would not use.
    // Kernels before 5.14 do not know the request and refuse it, and C libraries older than
    // the request do not name it; nothing changes there.
    constexpr size_t PREFAULT = 16 * MB;
    constexpr uintptr_t PAGE = 4096;
    const uintptr_t from = (end - info.arena + PAGE - 1) & ~(PAGE - 1);
    const uintptr_t to = std::min(end & ~(PAGE - 1), from + PREFAULT);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
    return;
  }
  const uintptr_t from = (end - info.arena + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const uintptr_t to = std::min(end & ~(HUGE_PAGE - 1), from + wanted * HUGE_PAGE);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace engine
