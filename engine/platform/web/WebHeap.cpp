#include "engine/platform/Heap.h"

namespace engine {

// A page's memory is one growing buffer that the browser owns; there is nothing to tune.
void Heap::TuneForGame(bool) {}

size_t Heap::FreeHugeBlocks(std::string_view) {
  return 0;
}

}  // namespace engine
