#include "engine/platform/Heap.h"

// Any header of the C library says whether it is glibc.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace engine {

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
  // The heap grows in steps this large, so that the start's allocations find their room in
  // one stretch that can be given huge pages as a whole.
  constexpr size_t STEP = 64 * MB;
  mallopt(M_TOP_PAD, static_cast<int>(STEP));
  // One block larger than what is left makes the heap take its first step now. (Volatile,
  // so that the compiler keeps the pair.)
  void* volatile probe = std::malloc(MB);
  std::free(probe);
  // The heap lies just below the program break. Huge pages are asked for (madvise), not
  // forced: where the system gives none, or only on request and with nothing to spare, the
  // heap simply keeps its small pages.
  const struct mallinfo2 info = mallinfo2();
  const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
  if (info.arena == 0 || info.arena > end) return;
  const uintptr_t from = (end - info.arena + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const uintptr_t to = end & ~(HUGE_PAGE - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace engine
