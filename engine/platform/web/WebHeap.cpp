#include "engine/platform/Heap.h"

namespace engine {

// A page's memory is one growing buffer that the browser owns; there is nothing to tune.
void Heap::TuneForGame(bool) {}

}  // namespace engine
